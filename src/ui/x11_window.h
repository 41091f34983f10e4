#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What the program asks and tells an X11 window manager about a top-level window before it is
// shown. Elsewhere (Wayland, Qt's offscreen platform) they do nothing.

// The frame the window manager will put round the window, in the window's own pixels, as it
// answers _NET_REQUEST_FRAME_EXTENTS. None where no window manager answers.
std::optional<QMargins> frameExtentsBeforeMap(QWidget& window);
