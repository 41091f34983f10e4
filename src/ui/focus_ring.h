#pragma once

#include <QColor>
#include <QWidget>

// A ring, two pixels wide, drawn round a control while it has the keyboard focus: plain to see
// against what surrounds it, where the style's own thin rim is not. It lets the mouse through;
// like the style's rim, it shows only once the focus has moved by key, so a mouse player never
// sees it.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    enum class Placement {
        // Just beneath the control, a pixel of what surrounds it between the two.
        Outside,
        // Over the control's own edge, for a control that meets the window's edge.
        Inside,
    };

    explicit FocusRing(QWidget* control, QColor colour = Qt::white,
                       Placement placement = Placement::Outside);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control;
    QColor colour;
    Placement placement;
};
