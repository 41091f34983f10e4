#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

// Reports each repaint of a window once it has been drawn and handed to the screen: the moment
// that happened, and which of the widgets watched were drawn in it. A change is seen when this
// reports it, not when the code asked for it.
class PaintWatch : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    using Shown = std::function<void(Clock::time_point, const std::vector<QWidget*>&)>;

    PaintWatch(QWidget& window, const std::vector<QWidget*>& watched, Shown onShown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window;
    Shown onShown;
    bool passing = false;
    std::vector<QWidget*> painted;
};
