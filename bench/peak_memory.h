#pragma once

#include "resting_run.h"

// The memory figure: the peak resident memory of the game and of the bare window with sound, in
// MB, as the kernel counted it at the end of their rest.
struct PeakMemory {
    double game = 0;
    double bare = 0;

    static PeakMemory of(const RestingRun& run);
};
