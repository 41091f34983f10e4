#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

class QWidget;

// Places a top-level window that is about to be shown for the first time in the middle of the
// primary screen's free area, its frame included where the window manager says how large the
// frame will be. On a screen too small for it the top-left corner stays on the screen, so the
// title bar can be reached. Where the compositor places windows itself (Wayland) this changes
// nothing.
void centreOnScreen(QWidget& window);

// For a window centred before its frame was known: where its own area goes to be centred with
// that frame, once; none if it was centred with its frame already, or has been since.
std::optional<QPoint> centreAgainWithFrame(QWidget& window, const QMargins& frame);

// Places a window that is about to be shown beside another, shown one, on that one's screen: to
// its right where the screen has room, else to its left, else where it covers least of the
// other's own area. Where the compositor places windows itself this changes nothing.
void placeBeside(QWidget& window, const QWidget& other);
