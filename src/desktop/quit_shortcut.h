#pragma once

class QWidget;

// Ctrl+Q in the window quits the program: every window closes, as each would by its close box,
// and the program ends with status 0.
void addQuitShortcut(QWidget& window);
