#include "normal_state_keeper.h"

#include "wayland_state_refusal.h"
#include "x11_geometry_keeper.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

NormalStateKeeper::NormalStateKeeper(QWidget& window) : QObject(&window), window(window) {
    window.installEventFilter(this);
    x11 = new X11GeometryKeeper(window);
}

bool NormalStateKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window)
        return QObject::eventFilter(watched, event);
    // On X11 the geometry keeper takes the states back itself, in the order the window manager
    // needs: a second request of Qt's own, sent as the state is seen, could come between.
    if (event->type() == QEvent::WindowStateChange && (window.windowState() & refused) &&
        !x11->watching())
        // Once the platform has finished applying the change, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { window.setWindowState(window.windowState() & ~refused); },
            Qt::QueuedConnection);
    // The native window exists by the time it is shown. Its Wayland surface is made anew each
    // time it is shown, after Qt has told that it is visible: it is looked for once that is done.
    if (event->type() == QEvent::Show && !watchingSurface && window.windowHandle()) {
        watchingSurface = true;
        QWindow* handle = window.windowHandle();
        connect(handle, &QWindow::visibleChanged, this, [this, handle](bool visible) {
            forgetWaylandWindow(*handle);
            if (visible)
                QMetaObject::invokeMethod(
                    this,
                    [handle] {
                        if (handle->isVisible())
                            refuseSizedStatesOnWayland(*handle);
                    },
                    Qt::QueuedConnection);
        });
    }
    return QObject::eventFilter(watched, event);
}
