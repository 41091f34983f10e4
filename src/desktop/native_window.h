#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What the program asks and tells the window system about a top-level window before it is shown:
// an X11 window manager on Linux (on Wayland and Qt's offscreen platform they do nothing), and
// Windows itself on Windows.

// The frame the window manager will put round the window, in the window's own pixels, as it
// answers _NET_REQUEST_FRAME_EXTENTS. None where no window manager answers.
std::optional<QMargins> frameExtentsBeforeMap(QWidget& window);

// The frame round a window already shown, as the window system has it now: Qt keeps the frame it
// last worked out, which may date from before a full screen that the window has since left. None
// where the window system does not say.
std::optional<QMargins> frameExtentsNow(const QWidget& window);

// Names the program's desktop entry on the window (_KDE_NET_WM_DESKTOP_FILE), as Wayland's app id
// does, for the desktops that pair windows with entries by it rather than by the window class.
void nameDesktopEntry(QWidget& window);

// Puts the launcher's startup id (DESKTOP_STARTUP_ID, as the program was started with it) on the
// window as _NET_STARTUP_ID, so that the desktop ties the window to the launch it was waiting
// for. Qt ends the launch's startup notification itself once a window is shown.
void carryStartupId(QWidget& window);

// Keeps the window out of the task bar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _SKIP_PAGER) without making it a tool window, which window managers keep above the others.
void keepOutOfTaskBar(QWidget& window);
