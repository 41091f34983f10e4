/*
 * Starts a program, keeps its stdout as lines once it has finished, and lets the bench wait for
 * several at once. The waits run a local event loop, because QProcess reports output and endings
 * through it.
 */
#include "probe_process.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

ProbeProcess::ProbeProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment)
    : process(std::make_unique<QProcess>()) {
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    // Connected here, before waitForAll() adds its own handler, so the lines are in place by the
    // time the wait ends. Until then lines() and records() are empty.
    QObject::connect(process.get(), &QProcess::finished, process.get(), [this] {
        output = QString::fromLocal8Bit(process->readAllStandardOutput())
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    });
}

void ProbeProcess::start() {
    process->start();
}

bool ProbeProcess::succeeded() const {
    // A program that failed to start is not running either, so the state alone does not tell
    // success.
    return process->state() == QProcess::NotRunning &&
           process->error() != QProcess::FailedToStart &&
           process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

QString ProbeProcess::failure() const {
    QString what = QFileInfo(process->program()).fileName();
    if (process->error() == QProcess::FailedToStart)
        what += QStringLiteral(" did not start");
    else if (process->exitStatus() != QProcess::NormalExit)
        what += QStringLiteral(" crashed or was stopped");
    else
        what += QStringLiteral(" exited with %1").arg(process->exitCode());
    // Reading takes the text out of the process, so a second call no longer has it.
    const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    return said.isEmpty() ? what : what + QStringLiteral(": ") + said;
}

// The line "usage 900 40" gives, for "usage", the words "900" and "40".
std::vector<QStringList> ProbeProcess::records(const QString& word) const {
    std::vector<QStringList> found;
    for (const QString& line : output) {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.front() == word) {
            words.removeFirst();
            found.push_back(words);
        }
    }
    return found;
}

void waitForAll(const std::vector<ProbeProcess*>& processes, int milliseconds) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Killing ends nothing here directly: each killed process still reports that it finished, and
    // check() then leaves the loop.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        for (ProbeProcess* process : processes)
            process->raw().kill();
    });
    const auto check = [&] {
        for (ProbeProcess* process : processes)
            if (process->raw().state() != QProcess::NotRunning)
                return;
        loop.quit();
    };
    for (ProbeProcess* process : processes) {
        QObject::connect(&process->raw(), &QProcess::finished, &loop, check);
        // A program that fails to start sends this signal and never finished().
        QObject::connect(&process->raw(), &QProcess::errorOccurred, &loop, check);
    }
    limit.start(milliseconds);
    // Covers an empty list and processes that ended earlier. It must run inside the loop, since
    // quit() before exec() has no effect.
    QTimer::singleShot(0, &loop, check);
    loop.exec();
}

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
