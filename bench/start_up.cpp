#include "start_up.h"

#include "bench_programs.h"
#include "process_ending.h"
#include "squares_on_screen.h"

#include <QProcess>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from the start of the program to its squares on the screen; negative if they
// never came.
double startUp(const ScreenWatch& screen, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Clock::time_point started = Clock::now();
    process.start(program, arguments);
    Clock::time_point shown;
    const bool ok = waitForSquares(screen, true, 10000, &shown);
    killProcess(process);
    waitForSquares(screen, false, 5000);
    return ok ? std::chrono::duration<double, std::milli>(shown - started).count() : -1;
}

} // namespace

double StartUp::ratioTo(const StartUpSubject& baseline) const {
    std::vector<double> ratios;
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
    for (int round = 0; round <= startUpRounds; ++round)
        for (StartUpSubject* subject : {&result.game, &result.bare, &result.plain, &result.sound}) {
            const double time = startUp(screen, subject->program, subject->arguments, environment);
            if (time < 0) {
                result.failed = subject->name;
                return result;
            }
            if (round > 0)
                subject->times.push_back(time);
        }
    return result;
}
