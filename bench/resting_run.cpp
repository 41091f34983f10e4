/*
 * Runs two programs under one environment and reads each one's usage at both ends of the same
 * rest, so that whatever else the machine does meanwhile falls on both.
 */
#include "resting_run.h"

#include "bench_programs.h"
#include "probe_process.h"
#include "process_ending.h"
#include "squares_on_screen.h"

#include <QProcess>

RestingRun restBoth(const ScreenWatch& screen, const QProcessEnvironment& environment) {
    QProcess gameProcess, bareProcess;
    for (QProcess* process : {&gameProcess, &bareProcess}) {
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    gameProcess.start(game, QStringList());
    // The bare window starts only after this wait, so it cannot be what the wait sees.
    const bool gameShown = waitForSquares(screen, true, 10000);
    bareProcess.start(soundWindow, {programDirectory});
    pause(settleMs);
    RestingRun run;
    run.gameBefore = ProcessUsage::of(gameProcess.processId());
    run.bareBefore = ProcessUsage::of(bareProcess.processId());
    pause(restMs);
    run.gameAfter = ProcessUsage::of(gameProcess.processId());
    run.bareAfter = ProcessUsage::of(bareProcess.processId());
    // Has to come before the kill below, after which neither program would be running.
    run.ran = gameShown && gameProcess.state() == QProcess::Running &&
              bareProcess.state() == QProcess::Running;
    for (QProcess* process : {&gameProcess, &bareProcess})
        killProcess(*process);
    return run;
}
