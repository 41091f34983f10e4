// What the program asks Windows about a top-level window before it is shown, in place of what it
// asks an X11 window manager elsewhere (the same declarations, in x11_window.h).
#include "x11_window.h"

#include <QWidget>
#include <QWindow>

// Windows draws the frame itself, by the window's style: Qt knows its size as soon as the native
// window has been made, before it is shown.
std::optional<QMargins> frameExtentsBeforeMap(QWidget& window) {
    window.winId();
    if (!window.windowHandle())
        return std::nullopt;
    return window.windowHandle()->frameMargins();
}

// The Start menu pairs the window with its shortcut by the program's path: nothing to name.
void nameDesktopEntry(QWidget&) {}
