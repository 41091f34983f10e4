// What the program asks Windows about a top-level window before it is shown, in place of what it
// asks an X11 window manager on Linux.
#include "native_window.h"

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

// Qt asks Windows for the frame each time.
std::optional<QMargins> frameExtentsNow(const QWidget&) {
    return std::nullopt;
}

// The Start menu pairs the window with its shortcut by the program's path: nothing to name.
void nameDesktopEntry(QWidget&) {}

// Windows shows no launch feedback that a window has to end: its busy pointer ends by itself
// once the program's first window is shown.
void carryStartupId(QWidget&) {}

// A tool window is how Windows keeps a window out of the task bar, and Windows keeps it above
// nothing. Made so before it is first shown.
void keepOutOfTaskBar(QWidget& window) {
    window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
}
