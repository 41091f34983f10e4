#pragma once

#include "monitor_recording.h"

#include <QString>

#include <vector>

// When a cue reached the sound server after each moment it was asked for.
struct Onsets {
    // Milliseconds from each moment to the first sample of the cue after it.
    std::vector<double> latencies;
    // Moments with no such cue soon after them.
    int missing = 0;
};

// The samples of a WAV file as the 16-bit mono recording shows them; empty if it is not one.
std::vector<qint16> recordedSamples(const QString& wavPath);

// Finds the plays of the first cue in the recording, the others telling apart what is not it,
// and matches each moment (steady-clock nanoseconds) to the first play that starts after it.
Onsets onsetsOf(const MonitorTake& recording, const std::vector<std::vector<qint16>>& cues,
                const std::vector<qint64>& moments);
