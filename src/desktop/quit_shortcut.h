#pragma once

class QWidget;

// Ctrl+Q anywhere in the window quits the program: every window closes, as each would by its
// close box, and the program ends with status 0. Call it once the window's controls exist.
void addQuitShortcut(QWidget& window);
