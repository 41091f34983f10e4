#pragma once

// Settings and displays the game cannot be drawn on or played with, refused before any window
// exists with one line, so that the caller ends with status 1.
//
// Qt takes any QT_SCALE_FACTOR it can read as a number, and any QT_FONT_DPI: a scale of 0, nan or
// inf leaves a process with no window that never ends, 1e308 one whose window cannot be made,
// and a font DPI far from the screen's a window too slow to play or close. The game's window
// stays playable from a quarter of its size to eight times it (0.25 to 8), and its text from
// 24 to 960 dots per inch (a quarter of the usual 96 to ten times it). Call it before the
// QApplication.
bool displaySettingsUsable();

// A screen of fewer than 16 bits of colour (an 8-bit X visual) is one Qt 6.4's raster painting
// has no engine for: the window stays black, every paint fails with a message, and the text
// cursor crashes the program. 16 bits it paints. Call it once the QApplication exists, before
// any window.
bool screenDepthUsable();
