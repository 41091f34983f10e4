#pragma once

#include "resting_run.h"

#include <QtGlobal>

#include <cstddef>

// The idle figures: what the game and the bare window with sound cost over the rest, when no
// game runs.
struct IdleCost {
    // False if the rest did not run as it should; then there are no figures.
    bool ran = false;
    double seconds = 0;
    qint64 gameWakeUps = 0;
    qint64 bareWakeUps = 0;
    double gameCpuMs = 0;
    double bareCpuMs = 0;
    std::size_t gameThreads = 0;
    std::size_t bareThreads = 0;

    static IdleCost of(const RestingRun& run);
};
