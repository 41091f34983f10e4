#pragma once

#include "speed_run.h"
#include "statistics.h"

#include <vector>

// The response figure: milliseconds from a press on a dim square to that square shown lit,
// every press of every speed taken together, the game's beside the bare widget's.
struct ResponseTime {
    Summary game;
    Summary bare;
    // The game's p99 over the bare one's; 0 without a bare figure.
    double ratio = 0;

    static ResponseTime of(const std::vector<SpeedRun>& runs);
};
