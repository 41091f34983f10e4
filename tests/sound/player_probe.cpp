/*
 * Runs the sound probe to its end in one blocking call and gathers both output channels only after
 * the wait, so nothing can be observed while it plays.
 */
#include "player_probe.h"

#include "process_ending.h"

#include <QProcess>

ProbeRun runProbe(const QString& directory, const QStringList& files,
                  const QProcessEnvironment& environment) {
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KORVELIN_SOUND_PROBE), QStringList{directory} + files);
    ProbeRun run;
    run.finished = probe.waitForFinished(10000);
    if (!run.finished)
        killProcess(probe);
    // Qt's exit code is meaningful only after a normal exit.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.errorLines =
        QString::fromLocal8Bit(probe.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    run.output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    return run;
}
