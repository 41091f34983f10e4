#pragma once

#include "sound_clock.h"

// How long the player waits after losing the sound server before it tries again: the first
// delay after the first loss, twice the last one after each further loss, but never more than
// the longest; a connection that works starts the count again.
class ReconnectBackoff {
public:
    ReconnectBackoff(soundClock::Duration first, soundClock::Duration longest);

    // The wait before the next attempt, after a loss.
    soundClock::Duration next();
    // The server let the player in: the next loss waits the first delay again.
    void reset();
    soundClock::Duration longest() const { return longestDelay; }

private:
    soundClock::Duration firstDelay;
    soundClock::Duration longestDelay;
    soundClock::Duration coming;
};
