#include "window_placement.h"

#include "x11_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Asked before the window is mapped, so that it appears in its place and never moves.
    const QMargins frame = frameExtentsBeforeMap(window).value_or(QMargins());
    QRect seen(QPoint(), window.size().grownBy(frame));
    seen.moveCenter(available.center());
    seen.moveTopLeft(
        QPoint(std::max(seen.left(), available.left()), std::max(seen.top(), available.top())));
    // The window's own area is placed, not its frame: Qt knows nothing of the frame until the
    // window has been mapped.
    window.setGeometry(QRect(seen.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}
