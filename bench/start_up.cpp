/*
 * Times how long programs take to put their squares on the private screen. measureStartUp runs the
 * four subjects one at a time, round after round, and appends each time to its subject, so equal
 * indices in two lists come from the same round; ratioTo relies on that pairing. The first failure
 * ends the measurement and leaves the lists short, so complete() has to be asked before taking
 * ratios.
 */
#include "start_up.h"

#include "bench_programs.h"
#include "process_ending.h"
#include "squares_on_screen.h"

#include <QProcess>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from the start of the program to its squares on the screen; negative if they
// never came, with what had become of the program in problem.
double startUp(const ScreenWatch& screen, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, QString& problem) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    // The clock is read before the launch, so creating the process counts as part of the start-up.
    const Clock::time_point started = Clock::now();
    process.start(program, arguments);
    Clock::time_point shown;
    const bool ok = waitForSquares(screen, true, 10000, &shown);
    if (!ok) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        problem = process.state() != QProcess::NotRunning ? QStringLiteral("still running")
                  : process.exitStatus() == QProcess::CrashExit
                      ? QStringLiteral("crashed")
                      : QStringLiteral("exited with %1").arg(process.exitCode());
        if (!said.isEmpty())
            problem += QStringLiteral(", last said: ") + said.section(QLatin1Char('\n'), -1);
    }
    killProcess(process);
    // The next program shows the same squares, so its wait could end at once on these if they were
    // still on the screen.
    waitForSquares(screen, false, 5000);
    return ok ? std::chrono::duration<double, std::milli>(shown - started).count() : -1;
}

} // namespace

double StartUp::ratioTo(const StartUpSubject& baseline) const {
    std::vector<double> ratios;
    // Times of 200, 300 and 150 over 100, 200 and 100 give ratios of 2, 1.5 and 1.5, and a median
    // of 1.5. The baseline needs at least as many times as the game.
    for (std::size_t round = 0; round < game.times.size(); ++round)
        ratios.push_back(game.times[round] / baseline.times[round]);
    return median(ratios);
}

StartUp measureStartUp(const ScreenWatch& screen, const QProcessEnvironment& environment) {
    StartUp result{{QStringLiteral("game"), game, {}, {}},
                   {QStringLiteral("bare window"), bareWindow, {}, {}},
                   {QStringLiteral("plain window"), plainWindow, {}, {}},
                   {QStringLiteral("bare + sound"), soundWindow, {programDirectory}, {}},
                   {}};
    // The bound is inclusive: round 0 runs but is not kept, which leaves startUpRounds times for
    // each subject.
    for (int round = 0; round <= startUpRounds; ++round)
        for (StartUpSubject* subject : {&result.game, &result.bare, &result.plain, &result.sound}) {
            QString problem;
            const double time =
                startUp(screen, subject->program, subject->arguments, environment, problem);
            if (time < 0) {
                result.failed =
                    QStringLiteral("%1 (round %2, %3)").arg(subject->name).arg(round).arg(problem);
                return result;
            }
            if (round > 0)
                subject->times.push_back(time);
        }
    return result;
}
