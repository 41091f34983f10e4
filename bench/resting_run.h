#pragma once

#include "process_usage.h"

#include <QProcessEnvironment>

class ScreenWatch;

// How long the programs settle after starting, and how long they are then watched.
constexpr int settleMs = 3000;
constexpr int restMs = 10000;

// The game and the bare window with sound side by side on the private screen, with no game
// running: what the kernel counted for each before and after the rest. The idle and memory
// figures are read from it.
struct RestingRun {
    // False if a program ended, or the game never showed its window.
    bool ran = false;
    ProcessUsage gameBefore;
    ProcessUsage gameAfter;
    ProcessUsage bareBefore;
    ProcessUsage bareAfter;
};

RestingRun restBoth(const ScreenWatch& screen, const QProcessEnvironment& environment);
