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
    // The same, level 20's first flash, last light-off and turn against level 1's, the three
    // events level 1 has: the last light-off and the turn are shown with "Your go...", which
    // takes a little longer to draw, and they are two of level 1's three events.
    double matchedDrift = 0;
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
