/*
 * Turns the before and after readings of a resting run into idle figures: differences for wake-ups
 * and CPU time, and thread counts from the later reading.
 */
#include "idle_cost.h"

IdleCost IdleCost::of(const RestingRun& run) {
    IdleCost idle;
    idle.ran = run.ran;
    idle.seconds = restMs / 1000.0;
    idle.gameWakeUps = run.gameAfter.wakeUpsSince(run.gameBefore);
    idle.bareWakeUps = run.bareAfter.wakeUpsSince(run.bareBefore);
    idle.gameCpuMs = double(run.gameAfter.cpuNanosecondsSince(run.gameBefore)) / 1e6;
    idle.bareCpuMs = double(run.bareAfter.cpuNanosecondsSince(run.bareBefore)) / 1e6;
    idle.gameThreads = run.gameAfter.threads.size();
    idle.bareThreads = run.bareAfter.threads.size();
    return idle;
}
