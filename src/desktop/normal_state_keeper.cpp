#include "normal_state_keeper.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

NormalStateKeeper::NormalStateKeeper(QWidget& window) : QObject(&window), window(window) {
    window.installEventFilter(this);
}

bool NormalStateKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window && event->type() == QEvent::WindowStateChange &&
        (window.windowState() & refused))
        // Once the platform has finished applying the change, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { window.setWindowState(window.windowState() & ~refused); },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
