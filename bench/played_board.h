#pragma once

class QWidget;

// The intervals that pace one playback, in milliseconds.
struct PlaybackIntervals {
    int flash = 0;    // Timer1: from one flash to the next
    int lightOff = 0; // Timer2: from a flash to its light-off
    int delay = 0;    // Timer3: from the click to the first flash, less one flash interval
};

// What the scripted player sees of a board and presses on it: the game's own window, or the
// bare board its baseline is measured on.
class PlayedBoard {
public:
    virtual ~PlayedBoard() = default;
    virtual QWidget& window() = 0;
    virtual QWidget& square(int index) = 0;
    virtual QWidget& restartButton() = 0;
    // The label that says "Your go...".
    virtual QWidget& statusLabel() = 0;
    virtual bool isLit(int square) const = 0;
    virtual bool turnShown() const = 0;
    virtual int flashCount() const = 0;
    virtual bool inputOpen() const = 0;
    // The square of flash k, counted from 1.
    virtual int sequenceAt(int flash) const = 0;
    virtual PlaybackIntervals intervals() const = 0;
};
