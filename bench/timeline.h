#pragma once

#include "probe_process.h"
#include "statistics.h"

#include <QString>

#include <vector>

// What a playthrough probe reported, in milliseconds: each event's lateness against its ideal
// moment, the drift from the first level to the last, the press-to-screen times and the CPU
// spent a second of play.
struct Timeline {
    Summary error;
    double drift = 0;
    Summary response;
    std::vector<double> responses;
    double cpuPerSecond = 0;
    // When each flash reached the screen, in steady-clock nanoseconds.
    std::vector<qint64> flashes;
    qint64 playStart = 0;
    qint64 playEnd = 0;
    int levels = 0;
    // Empty when the playthrough went as a perfect game goes.
    QString problem;

    static Timeline of(const ProbeProcess& probe, int levels);
};
