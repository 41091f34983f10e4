#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The probe program run on a directory of sound files, as an outside observer sees it.
struct ProbeRun {
    // False if it had to be killed: it hung.
    bool finished = false;
    // -1 if it crashed.
    int exitCode = -1;
    QStringList errorLines;
    QString output;
};

// Plays the named files of the directory in turn, then quits; killed if not done in 10 s.
ProbeRun runProbe(const QString& directory, const QStringList& files,
                  const QProcessEnvironment& environment);
