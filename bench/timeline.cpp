/*
 * Builds a Timeline from the records of a playthrough probe. Event records give the lateness
 * figures, grouped by level for the drift, and the other kinds fill in the responses, CPU use,
 * bounds of play and problem. A failed probe yields its failure and zeroed figures, while a run
 * with the wrong number of events keeps its figures but carries a problem, so problem is the field
 * to read first.
 */
#include "timeline.h"

#include <map>

Timeline Timeline::of(const ProbeProcess& probe, int levels) {
    Timeline timeline;
    timeline.levels = levels;
    if (!probe.succeeded()) {
        timeline.problem = probe.failure();
        return timeline;
    }
    std::vector<double> errors;
    std::map<int, std::vector<double>> byLevel;
    // Each level's first flash, last light-off and turn: the three events level 1 has.
    std::map<int, std::vector<double>> matched;
    // An ideal of 5,000,000 ns and a shown of 6,500,000 ns give an error of 1.5 ms; a positive
    // error is late.
    for (const QStringList& event : probe.records(QStringLiteral("event"))) {
        // kind level flash ideal shown
        const double error = double(event[4].toLongLong() - event[3].toLongLong()) / 1e6;
        errors.push_back(error);
        const int level = event[1].toInt();
        byLevel[level].push_back(error);
        const int flash = event[2].toInt();
        const bool isFlash = event[0] == QLatin1String("flash");
        // At level 3 this keeps flash 1 and the non-flash events numbered 3, so levels of
        // different length are compared on like events.
        if (isFlash ? flash == 1 : flash == level)
            matched[level].push_back(error);
        if (isFlash)
            timeline.flashes.push_back(event[4].toLongLong());
    }
    for (const QStringList& response : probe.records(QStringLiteral("response")))
        timeline.responses.push_back(double(response[0].toLongLong()) / 1e6);
    for (const QStringList& usage : probe.records(QStringLiteral("usage")))
        timeline.cpuPerSecond = 1000.0 * usage[1].toDouble() / usage[0].toDouble();
    for (const QStringList& mark : probe.records(QStringLiteral("play-start")))
        timeline.playStart = mark[0].toLongLong();
    for (const QStringList& mark : probe.records(QStringLiteral("play-end")))
        timeline.playEnd = mark[0].toLongLong();
    for (const QStringList& problem : probe.records(QStringLiteral("problem")))
        timeline.problem = problem.join(QLatin1Char(' '));

    // A perfect game of n levels shows 2k + 1 events at level k.
    const std::size_t expected = std::size_t(levels * (levels + 1) + levels);
    // For 3 levels, 3 + 5 + 7 = 15 events are due, which is 3 * 4 + 3. A problem the probe
    // reported itself is not overwritten by the count.
    if (timeline.problem.isEmpty() && errors.size() != expected)
        timeline.problem =
            QStringLiteral("%1 events seen where %2 were due").arg(errors.size()).arg(expected);
    timeline.error = summarize(errors);
    // Unless both the first and the last level have events, both drifts stay 0.
    if (byLevel.count(1) && byLevel.count(levels)) {
        timeline.drift = median(byLevel[levels]) - median(byLevel[1]);
        timeline.matchedDrift = median(matched[levels]) - median(matched[1]);
    }
    timeline.response = summarize(timeline.responses);
    return timeline;
}
