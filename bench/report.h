#pragma once

#include "idle_cost.h"
#include "peak_memory.h"
#include "response_time.h"
#include "sound_call_run.h"
#include "speed_run.h"
#include "start_up.h"
#include "targets.h"

#include <QString>

#include <utility>
#include <vector>

// Prints each figure beside its baseline, section by section, and at the end every figure
// against its target. A section's heading comes before its measurement where that takes long.
void reportMachine();
void reportTimingHeading();
void reportTiming(const SpeedRun& run);
void reportResponse(const ResponseTime& response);
void reportSound(const std::vector<SpeedRun>& runs, const std::vector<SoundCallRun>& calls);
void reportStartUpHeading();
void reportStartUp(const StartUp& startUp);
// The start-up of each set-up of the machine, named, beside that of the first.
void reportStartUpCosts(const std::vector<std::pair<QString, StartUp>>& setUps);
void reportIdleHeading();
void reportIdle(const IdleCost& idle);
void reportPlayCost(const std::vector<SpeedRun>& runs);
void reportMemory(const PeakMemory& memory);
void reportTargets(const std::vector<Verdict>& verdicts);
