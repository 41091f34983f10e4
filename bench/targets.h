#pragma once

#include "idle_cost.h"
#include "peak_memory.h"
#include "response_time.h"
#include "sound_call_run.h"
#include "speed_run.h"
#include "start_up.h"

#include <QString>

#include <optional>
#include <vector>

// A figure held against its target.
struct Verdict {
    QString figure;
    QString measured;
    QString target;
    // None for a figure that is reported with no target.
    std::optional<bool> met;
};

// Judges each figure against its target, and keeps the verdicts in the order they were reached.
class Targets {
public:
    void judgeTiming(const SpeedRun& run);
    void judgeResponse(const ResponseTime& response);
    void judgeSound(const std::vector<SpeedRun>& runs, const std::vector<SoundCallRun>& calls);
    void judgeStartUp(const StartUp& startUp);
    // The start-up with a desktop's packages added.
    void judgeDesktopStartUp(const StartUp& startUp);
    void judgeIdle(const IdleCost& idle);
    void notePlayCost(const std::vector<SpeedRun>& runs);
    void judgeMemory(const PeakMemory& memory);

    const std::vector<Verdict>& verdicts() const { return reached; }

private:
    void judge(const QString& figure, const QString& measured, const QString& target,
               std::optional<bool> met);

    std::vector<Verdict> reached;
};
