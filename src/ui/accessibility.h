#pragma once

// Tells assistive technologies what the game's own widgets are: the squares are buttons that
// show when they are lit, the "Help" label is a link, the announcer is a status bar of
// notifications. Call it once a QApplication exists, or
// the widgets' own defaults answer first.
void installAccessibility();
