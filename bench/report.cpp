/*
 * Turns the bench's results into the printed report, a function to each section or heading. The
 * headings that stand apart from their figures can be printed before the measuring is done, so the
 * caller must keep the two in order. Figures go through fixed() for their decimals and then
 * through row() or a local line helper for their columns, and say() puts each line out at once.
 * Results that lack a measurement get a message, dashes or no row in place of figures.
 */
#include "report.h"

#include "printing.h"
#include "resting_run.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <array>

namespace {

QString cpuModel() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    // The file has a block for each processor; the first model name stands for them all, and a
    // system that lists none gives "unknown".
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown");
}

} // namespace

void reportMachine() {
    say(QStringLiteral("Korvelin benchmarks"));
    // The three texts go in with one call, so a percent sign in the processor's name is not taken
    // for a place to fill.
    say(QStringLiteral("machine: %1 processors, %2, kernel %3, Qt %4")
            .arg(QThread::idealThreadCount())
            .arg(cpuModel(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion())));
}

void reportTimingHeading() {
    say(QStringLiteral("1. Timing fidelity: %1 levels played perfectly on the real window and "
                       "timers (offscreen), beside the bare precise timers")
            .arg(playedLevels));
}

void reportTiming(const SpeedRun& run) {
    const Timeline& game = run.game;
    const Timeline& bare = run.bare;
    say(QStringLiteral("  speed %1: %2 events, error against the ideal moment in ms")
            .arg(run.speed)
            .arg(game.error.count));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare timers"));
    row(QStringLiteral("median"), fixed(game.error.median), fixed(bare.error.median));
    row(QStringLiteral("p99"), fixed(game.error.p99), fixed(bare.error.p99));
    row(QStringLiteral("largest"), fixed(game.error.largest), fixed(bare.error.largest));
    row(QStringLiteral("drift (level 20 - level 1)"), fixed(game.drift), fixed(bare.drift));
    row(QStringLiteral("  the same, like for like"), fixed(game.matchedDrift),
        fixed(bare.matchedDrift));
    // Problems follow the table rather than replace it, so the figures of a run that broke off are
    // printed too and must be read with the line below them.
    for (const Timeline* timeline : {&game, &bare})
        if (!timeline->problem.isEmpty())
            say(QStringLiteral("    problem: ") + timeline->problem);
}

void reportResponse(const ResponseTime& response) {
    const Summary& g = response.game;
    const Summary& b = response.bare;
    // The number of presses is the game's; the bare widget's own count is not printed.
    say(QStringLiteral(
            "2. Response: press on a dim square to that square shown lit, ms (%1 presses, "
            "both speeds)")
            .arg(g.count));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare widget"));
    row(QStringLiteral("median"), fixed(g.median), fixed(b.median));
    row(QStringLiteral("p99"), fixed(g.p99), fixed(b.p99));
    row(QStringLiteral("largest"), fixed(g.largest), fixed(b.largest));
    row(QStringLiteral("p99, game / bare"), fixed(response.ratio, 2), QString());
}

// Prints three tables from two sources: the runs give the files opened and the game's latencies,
// the calls give the cost of starting a sound and the latencies of the players compared.
void reportSound(const std::vector<SpeedRun>& runs, const std::vector<SoundCallRun>& calls) {
    say(QStringLiteral("3. Sound"));
    say(QStringLiteral(
            "  cost of the call that starts a sound, microseconds (%1 calls, %2 ms apart)")
            .arg(soundPlays)
            .arg(soundIntervalMs));
    row(QString(), QStringLiteral("median"), QStringLiteral("p99"));
    for (const SoundCallRun& call : calls) {
        // The cost is printed even for a call with a problem; only its latency is left out further
        // down.
        const Summary cost = summarize(call.callMicroseconds);
        row(call.isGamePlayer() ? QStringLiteral("playSound (the game's)") : call.name,
            fixed(cost.median, 0), fixed(cost.p99, 0));
    }

    say(QStringLiteral("  files opened during play (from the first click to the last)"));
    for (const SpeedRun& run : runs) {
        say(QStringLiteral("    speed %1: %2").arg(run.speed).arg(run.opensDuringPlay));
        for (const QString& path : run.openedDuringPlay)
            say(QStringLiteral("      ") + path);
    }

    say(QStringLiteral(
        "  from the moment to the first sample of the buzz at the sound server, ms"));
    row(QString(), QStringLiteral("median"), QStringLiteral("p99"));
    for (const SpeedRun& run : runs) {
        // A run without a sound measurement has no latency to show, so its row is skipped.
        if (!run.sound)
            continue;
        const Summary latency = summarize(run.sound->latencies);
        row(QStringLiteral("game, flash shown, speed ") + run.speed, fixed(latency.median, 2),
            fixed(latency.p99, 2));
        if (run.sound->missing > 0)
            say(QStringLiteral("      %1 flashes without their buzz").arg(run.sound->missing));
    }
    // These rows count from the call, while the game's rows above count from the flash shown, so
    // the two kinds have different starting points.
    for (const SoundCallRun& call : calls) {
        if (!call.problem.isEmpty()) {
            say(QStringLiteral("    %1: %2").arg(call.name, call.problem));
            continue;
        }
        const Summary latency = summarize(call.onsets.latencies);
        row(call.name + QStringLiteral(", call"), fixed(latency.median, 2), fixed(latency.p99, 2));
        if (call.onsets.missing > 0)
            say(QStringLiteral("      %1 plays not heard").arg(call.onsets.missing));
    }
}

void reportStartUpHeading() {
    say(QStringLiteral(
        "4. Start-up: from the start of the program to its squares on the screen, ms"));
}

void reportStartUp(const StartUp& startUp) {
    // Must come before the table: the fastest time is read through min_element, which has nothing
    // to point at when a subject has no times.
    if (!startUp.complete()) {
        say(QStringLiteral("    %1 never showed its squares").arg(startUp.failed));
        return;
    }
    // This order sets the columns, and the heading row takes its names from the same list, so
    // names and figures cannot get out of step.
    const std::array<const StartUpSubject*, 4> subjects{&startUp.game, &startUp.bare,
                                                        &startUp.plain, &startUp.sound};
    // Applies one function to each subject and pads what it returns to 13 characters, so every
    // function passed in has to return text.
    auto line = [&](const QString& name, auto figure) {
        QString text = QStringLiteral("    %1").arg(name, -22);
        for (const StartUpSubject* subject : subjects)
            text += QStringLiteral(" %1").arg(figure(*subject), 13);
        say(text);
    };
    line(QString(), [](const StartUpSubject& subject) { return subject.name; });
    line(QStringLiteral("median of %1").arg(startUpRounds),
         [](const StartUpSubject& subject) { return fixed(subject.summary().median, 1); });
    line(QStringLiteral("fastest"), [](const StartUpSubject& subject) {
        return fixed(*std::min_element(subject.times.begin(), subject.times.end()), 1);
    });
    line(QStringLiteral("slowest"),
         [](const StartUpSubject& subject) { return fixed(subject.summary().largest, 1); });
    say(QStringLiteral("    median of game / yardstick, round by round"));
    // These are ratios, not times: 1.000 means as fast as the yardstick, and 1.250 a quarter
    // slower.
    row(QStringLiteral("  bare window (the aim)"), fixed(startUp.ratioTo(startUp.bare), 3),
        QString());
    row(QStringLiteral("  plain window"), fixed(startUp.ratioTo(startUp.plain), 3), QString());
    row(QStringLiteral("  bare + sound"), fixed(startUp.ratioTo(startUp.sound), 3), QString());
}

// Needs at least one set-up, since the first is the base the others are compared with.
void reportStartUpCosts(const std::vector<std::pair<QString, StartUp>>& setUps) {
    say(QStringLiteral("    medians, ms, and what each set-up adds to the first one's"));
    auto line = [](const QString& name, const QString& game, const QString& bare,
                   const QString& plain, const QString& ratio) {
        say(QStringLiteral("    %1 %2 %3 %4 %5")
                .arg(name, -22)
                .arg(game, 14)
                .arg(bare, 14)
                .arg(plain, 14)
                .arg(ratio, 12));
    };
    line(QString(), QStringLiteral("game"), QStringLiteral("bare window"),
         QStringLiteral("plain window"), QStringLiteral("game / bare"));
    // A median of 120.5 against a first of 100.0 prints "120.5 +20.5", and one of 95.0 prints
    // "95.0 -5.0", where the minus comes from the number itself. The first set-up is known by its
    // address and gets no difference.
    const auto figure = [](const StartUpSubject& subject, const StartUpSubject& first) {
        const double median = subject.summary().median;
        const double added = median - first.summary().median;
        return fixed(median, 1) + (&subject == &first ? QString()
                                   : added < 0        ? QStringLiteral(" ") + fixed(added, 1)
                                                      : QStringLiteral(" +") + fixed(added, 1));
    };
    const StartUp& first = setUps.front().second;
    // Taken by reference, as figure() compares addresses: with a copy the first row would print
    // "+0.0".
    for (const auto& [name, startUp] : setUps) {
        // Without a complete first set-up there is nothing to compare with, so every row then
        // shows dashes.
        if (!startUp.complete() || !first.complete()) {
            line(name, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("-"));
            continue;
        }
        line(name, figure(startUp.game, first.game), figure(startUp.bare, first.bare),
             figure(startUp.plain, first.plain), fixed(startUp.ratioTo(startUp.bare), 3));
    }
}

void reportIdleHeading() {
    // Whole numbers are divided here, so a rest of 10500 ms would print as 10 s.
    say(QStringLiteral("5. Idle: %1 s with no game running, after %2 s to settle")
            .arg(restMs / 1000)
            .arg(settleMs / 1000));
}

void reportIdle(const IdleCost& idle) {
    // Leaves before the divisions by the length of the rest, which mean nothing for a rest that
    // did not take place.
    if (!idle.ran) {
        say(QStringLiteral("    a program ended or never showed its window"));
        return;
    }
    row(QString(), QStringLiteral("game"), QStringLiteral("bare + sound"));
    // Converted first so that the fraction is kept: 15 wake-ups in 10 s print as 1.5.
    row(QStringLiteral("wake-ups a second"), fixed(double(idle.gameWakeUps) / idle.seconds, 1),
        fixed(double(idle.bareWakeUps) / idle.seconds, 1));
    row(QStringLiteral("CPU, ms a second"), fixed(idle.gameCpuMs / idle.seconds, 3),
        fixed(idle.bareCpuMs / idle.seconds, 3));
    row(QStringLiteral("threads"), QString::number(idle.gameThreads),
        QString::number(idle.bareThreads));
}

// Its heading has no number and is indented, so it reads as part of the section printed before it.
void reportPlayCost(const std::vector<SpeedRun>& runs) {
    say(QStringLiteral("  during play, CPU ms a second of play (offscreen, sound on)"));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare timers"));
    for (const SpeedRun& run : runs)
        row(QStringLiteral("speed ") + run.speed, fixed(run.game.cpuPerSecond, 2),
            fixed(run.bare.cpuPerSecond, 2));
}

void reportMemory(const PeakMemory& memory) {
    say(QStringLiteral("6. Memory: peak resident, MB"));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare + sound"));
    row(QStringLiteral("peak"), fixed(memory.game, 1), fixed(memory.bare, 1));
}

void reportTargets(const std::vector<Verdict>& verdicts) {
    say(QStringLiteral("Targets"));
    // The texts go in one after another because that form takes a width, so none of them may hold
    // a marker such as %4 itself. A verdict has three outcomes: without a value in met the last
    // column stays empty, and only a value of false prints MISSED.
    for (const Verdict& verdict : verdicts)
        say(QStringLiteral("  %1 %2 %3 %4")
                .arg(verdict.figure, -34)
                .arg(verdict.measured, -42)
                .arg(verdict.target, -30)
                .arg(!verdict.met   ? QString()
                     : *verdict.met ? QStringLiteral("met")
                                    : QStringLiteral("MISSED")));
}
