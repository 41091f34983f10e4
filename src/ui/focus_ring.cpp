#include "focus_ring.h"

#include <QEvent>
#include <QPainter>

namespace {

// A pixel of the picture between the control and the ring, then the ring, two pixels wide.
constexpr int gap = 1;
constexpr int thickness = 2;
constexpr int reach = gap + thickness;

} // namespace

FocusRing::FocusRing(QWidget* control, QColor colour, Placement placement)
    : QWidget(placement == Placement::Outside ? control->parentWidget() : control),
      control(control), colour(colour), placement(placement) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (placement == Placement::Outside) {
        setGeometry(control->geometry().adjusted(-reach, -reach, reach, reach));
        stackUnder(control);
    } else {
        setGeometry(control->rect());
        raise();
    }
    control->installEventFilter(this);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!control->hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
    painter.setClipRegion(QRegion(outer).subtracted(inner));
    painter.fillRect(outer, colour);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A scroll area lays its scroll bars over everything inside it as it is shown.
        if (placement == Placement::Inside)
            raise();
        update();
    }
    return QWidget::eventFilter(watched, event);
}
