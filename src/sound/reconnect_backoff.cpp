/*
 * Hands out the stored wait and prepares the next.
 */
#include "reconnect_backoff.h"

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(soundClock::Duration first, soundClock::Duration longest)
    : firstDelay(first), longestDelay(longest), coming(first) {}

soundClock::Duration ReconnectBackoff::next() {
    const soundClock::Duration delay = coming;
    // With 1 s and 5 s, successive calls give 1, 2, 4, 5, 5.
    coming = std::min(coming * 2, longestDelay);
    return delay;
}

void ReconnectBackoff::reset() {
    coming = firstDelay;
}
