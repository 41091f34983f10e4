#pragma once

#include "colour.h"

#include <array>

// The one table of the squares' colours, indexed [square][shade]: shade 0 is the dim colour, 1
// the lit one, for the red top, blue right, yellow bottom and green left squares. The window
// shows the dim colours before the game has filled its own copy.
using ColourTable = std::array<std::array<Rgb, 2>, 4>;

inline constexpr ColourTable colourTable{{
    {{{128, 0, 0}, {255, 0, 0}}},
    {{{0, 0, 128}, {0, 0, 255}}},
    {{{128, 128, 0}, {255, 255, 0}}},
    {{{0, 128, 0}, {0, 255, 0}}},
}};

constexpr Rgb dimColour(int square) {
    return colourTable.at(square)[0];
}

constexpr Rgb litColour(int square) {
    return colourTable.at(square)[1];
}

constexpr bool isLitColour(int square, Rgb colour) {
    return square >= 0 && square < int(colourTable.size()) && colour == colourTable[square][1];
}
