/*
 * Drives one sound probe over its standard streams: the constructor's arguments choose timed or
 * on-demand playing, a newline on stdin asks for a play, and closing stdin ends the run. Its
 * stdout collects in a buffer that only grows, so play counts and longest calls cover the whole
 * run so far. start() has to come before play() and finish().
 */
#include "playing_probe.h"

#include <QElapsedTimer>

#include <algorithm>

PlayingProbe::PlayingProbe(const QString& directory, int intervalMilliseconds,
                           const QStringList& files, const QProcessEnvironment& environment) {
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(KORVELIN_SOUND_PROBE));
    process.setArguments(
        QStringList{directory, QStringLiteral("--every"), QString::number(intervalMilliseconds)} +
        files);
}

PlayingProbe::PlayingProbe(const QString& directory, const QStringList& files,
                           const QProcessEnvironment& environment) {
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(KORVELIN_SOUND_PROBE));
    process.setArguments(QStringList{directory, QStringLiteral("--on-input")} + files);
}

PlayingProbe::~PlayingProbe() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool PlayingProbe::start() {
    process.start();
    return process.waitForStarted(5000);
}

int PlayingProbe::plays() {
    readOutput();
    return int(output.count("play "));
}

void PlayingProbe::play() {
    process.write("\n");
    process.waitForBytesWritten(1000);
}

qint64 PlayingProbe::finish(int limitMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    // The clock is already running here, so the result includes the probe's whole shutdown.
    process.closeWriteChannel();
    if (!process.waitForFinished(limitMilliseconds)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return clock.elapsed();
}

int PlayingProbe::exitCode() const {
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
               ? process.exitCode()
               : -1;
}

QStringList PlayingProbe::errorLines() {
    // Reading drains the process's buffer, so earlier text is kept here for repeated calls.
    errors += process.readAllStandardError();
    return QString::fromLocal8Bit(errors).split('\n', Qt::SkipEmptyParts);
}

double PlayingProbe::longestCall(const QString& kind) {
    readOutput();
    double longest = -1;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line "play 2500" counts as 2.5 ms; the empty piece after the last newline has one
        // field and is passed over.
        if (fields.size() == 2 && fields[0] == kind.toLatin1())
            longest = std::max(longest, fields[1].toDouble() / 1000);
    }
    return longest;
}

void PlayingProbe::readOutput() {
    output += process.readAllStandardOutput();
}
