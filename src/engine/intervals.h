#pragma once

#include "speed.h"

struct Intervals {
    int timer1 = 0;
    int timer2 = 0;
    int timer3 = 0;
    int timer4 = 0;
    int timer5 = 0;
    int timer6 = 0;

    friend bool operator==(const Intervals&, const Intervals&) = default;
};

// The set applied once when the window loads.
Intervals startupIntervals(Speed speed);
// The set applied after every change of the speed text; it differs from the start-up set.
Intervals changeIntervals(Speed speed);
