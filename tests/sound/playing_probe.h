#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The probe program playing the files of a directory in turn, one every interval, until the
// test lets it go; watched from outside, as the game's own thread would feel it: how long each
// call into the player took, what it printed on stderr and how soon it ended.
class PlayingProbe {
public:
    PlayingProbe(const QString& directory, int intervalMilliseconds, const QStringList& files,
                 const QProcessEnvironment& environment);
    // Plays the next file only when told to, by play().
    PlayingProbe(const QString& directory, const QStringList& files,
                 const QProcessEnvironment& environment);
    ~PlayingProbe();
    PlayingProbe(const PlayingProbe&) = delete;
    PlayingProbe& operator=(const PlayingProbe&) = delete;

    bool start();
    qint64 processId() const { return process.processId(); }
    int plays();
    // With the second constructor: plays the next file now.
    void play();

    // Ends its stdin, which tells it to close the player and quit, and waits for it: the time
    // that took, in milliseconds, or -1 if it had to be killed after the limit.
    qint64 finish(int limitMilliseconds);
    // -1 if it crashed or was killed.
    int exitCode() const;
    QStringList errorLines();
    // The longest call of each kind ("load", "play", "close"), in milliseconds; -1 if none.
    double longestCall(const QString& kind);

private:
    void readOutput();

    QProcess process;
    QByteArray output;
    QByteArray errors;
};
