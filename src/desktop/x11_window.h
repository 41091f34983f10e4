#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What the program asks and tells an X11 window manager about a top-level window before it is
// shown. Elsewhere (Wayland, Qt's offscreen platform) they do nothing.

// The frame the window manager will put round the window, in the window's own pixels, as it
// answers _NET_REQUEST_FRAME_EXTENTS. None where no window manager answers.
std::optional<QMargins> frameExtentsBeforeMap(QWidget& window);

// Names the program's desktop entry on the window (_KDE_NET_WM_DESKTOP_FILE), as Wayland's app id
// does, for the desktops that pair windows with entries by it rather than by the window class.
void nameDesktopEntry(QWidget& window);
