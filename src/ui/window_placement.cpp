/*
 * Centres a window by computing its frame's new position, then moving it.
 */
#include "window_placement.h"

#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // For a top-level window, move() sets the frame's corner, not the client area's.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
