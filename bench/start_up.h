#pragma once

#include "statistics.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

class ScreenWatch;

// How many rounds of start-ups are measured, after one round that only warms the caches.
constexpr int startUpRounds = 15;

// One program whose start-up is measured: milliseconds from its start to its squares on the
// private screen, round by round.
struct StartUpSubject {
    QString name;
    QString program;
    QStringList arguments;
    std::vector<double> times;

    Summary summary() const { return summarize(times); }
};

// The start-up figure: the game and its three yardsticks, started in turn round by round so
// that the machine's noise falls on all alike. The yardsticks are the barest window (one widget
// that paints the squares, no text, no sound server: the aim), the game's widgets, fonts and
// picture with nothing behind them (the plain window: whatever the game takes beyond it is its
// own), and the bare board holding a sound (what the bench measured against before).
struct StartUp {
    StartUpSubject game;
    StartUpSubject bare;
    StartUpSubject plain;
    StartUpSubject sound;
    // Empty unless a program never showed its squares; then its name, the round and what had
    // become of it.
    QString failed;

    bool complete() const { return failed.isEmpty(); }
    // The median of the game's time over the baseline's, round by round.
    double ratioTo(const StartUpSubject& baseline) const;
};

StartUp measureStartUp(const ScreenWatch& screen, const QProcessEnvironment& environment);
