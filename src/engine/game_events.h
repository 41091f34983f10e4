#pragma once

// What the game tells the window of its own doing, beside what the board shows: a lit square
// alone does not say whether the playback, the opening chase or the player's press lit it.
class GameEvents {
public:
    virtual ~GameEvents() = default;
    // The playback has just lit square, the next flash of the sequence.
    virtual void flashShown(int square) = 0;
};
