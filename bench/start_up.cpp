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

StartUp measureStartUp(const ScreenWatch& screen, const QProcessEnvironment& environment) {
    StartUp result;
    for (int pair = 0; pair <= startUpPairs; ++pair) {
        const double g = startUp(screen, game, {}, environment);
        const double b = startUp(screen, bareWindow, {programDirectory}, environment);
        if (g < 0 || b < 0) {
            result.failedGame = g;
            result.failedBare = b;
            return result;
        }
        if (pair == 0)
            continue;
        result.game.push_back(g);
        result.bare.push_back(b);
        result.ratios.push_back(g / b);
    }
    result.complete = true;
    return result;
}
