#pragma once

class QWidget;

// Places a top-level window that is about to be shown for the first time in the middle of the
// primary screen's free area, its frame included where the window manager says how large the
// frame will be. On a screen too small for it the top-left corner stays on the screen, so the
// title bar can be reached. Where the compositor places windows itself (Wayland) this changes
// nothing.
void centreOnScreen(QWidget& window);
