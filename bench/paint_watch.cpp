#include "paint_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PaintWatch::PaintWatch(QWidget& window, const std::vector<QWidget*>& watched, Shown onShown)
    : window(window), onShown(std::move(onShown)) {
    window.installEventFilter(this);
    for (QWidget* widget : watched)
        widget->installEventFilter(this);
}

// Qt paints and flushes a window's changed widgets when the window takes its update request,
// posted by update() or sent at once by repaint(); the request is handed on here and the moment
// it returns is the moment the change was shown.
bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched != &window) {
        painted.push_back(static_cast<QWidget*>(watched));
        return false;
    }
    if (watched != &window || event->type() != QEvent::UpdateRequest || passing)
        return false;
    passing = true;
    painted.clear();
    QCoreApplication::sendEvent(&window, event);
    passing = false;
    onShown(Clock::now(), painted);
    return true;
}
