/*
 * Turns the kernel's kilobytes into MB by 1024: 51200 becomes 50.
 */
#include "peak_memory.h"

PeakMemory PeakMemory::of(const RestingRun& run) {
    return {double(run.gameAfter.peakKilobytes) / 1024, double(run.bareAfter.peakKilobytes) / 1024};
}
