#pragma once

#include <QObject>

class QWidget;

// Keeps a fixed-size window out of the maximized and full-screen states. Window managers and
// compositors may grant either however the window's hints read (a full-screen request from
// outside, Qt's own title bar on Wayland, which always offers maximize): whenever the window
// is put in one of them, it is taken straight back out. Minimizing is left alone.
class NormalStateKeeper : public QObject {
public:
    // Watches window, and is owned by it.
    explicit NormalStateKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window;
};
