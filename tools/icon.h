#pragma once

#include <QByteArray>
#include <QImage>

// The game's icon: its four squares in their diamond, red at the top, blue at the right, yellow
// at the bottom and green at the left, each raised like a button, on a clear background.

// The icon at one of the sizes it is fitted to (16, 32, 48, 64, 128, 256 pixels), in 32-bit
// ARGB.
QImage iconImage(int size);

// The same pixels as an indexed image on the icon's palette of at most 16 colours.
QImage indexedIconImage(int size);

// The design as SVG text, drawn on a 32-unit grid.
QByteArray iconSvg();
