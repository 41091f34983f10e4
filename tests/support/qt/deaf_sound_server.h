#pragma once

#include <QString>
#include <QTemporaryDir>

// A "sound server" that takes every connection and never says a word: a listening unix socket
// that nothing reads. The kernel completes each connection into its queue, so a client sees a
// server that accepted it and then never answers.
class DeafSoundServer {
public:
    DeafSoundServer();
    ~DeafSoundServer();
    DeafSoundServer(const DeafSoundServer&) = delete;
    DeafSoundServer& operator=(const DeafSoundServer&) = delete;

    // False, with error(), if the socket cannot be made.
    bool start();
    QString error() const { return problem; }
    // The value of PULSE_SERVER that sends a client here.
    QString address() const { return QStringLiteral("unix:") + directory.filePath("native"); }

private:
    QTemporaryDir directory;
    int listener = -1;
    QString problem;
};
