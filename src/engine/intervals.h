#pragma once

#include "speed.h"

// The six timers' intervals in milliseconds, Timer1 to Timer6.
struct Intervals {
    int timer1 = 0;
    int timer2 = 0;
    int timer3 = 0;
    int timer4 = 0;
    int timer5 = 0;
    int timer6 = 0;

    friend bool operator==(const Intervals&, const Intervals&) = default;
};

// What each timer has when it is made; the start-up set replaces them before any timer runs.
inline constexpr Intervals creationIntervals{700, 350, 350, 30, 30, 1750};

// The set applied once when the window loads.
Intervals startupIntervals(const Speed& speed);
// The set applied after every change of the speed text; it differs from the start-up set.
Intervals changeIntervals(const Speed& speed);
