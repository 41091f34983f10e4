#pragma once

#include "statistics.h"

#include <QProcessEnvironment>

#include <vector>

class ScreenWatch;

// How many pairs of start-ups are measured, after one pair that only warms the caches.
constexpr int startUpPairs = 15;

// The start-up figure: milliseconds from the start of a program to its squares on the private
// screen, the game's and the bare window's in turn, pair by pair.
struct StartUp {
    std::vector<double> game;
    std::vector<double> bare;
    // Game over bare, pair by pair.
    std::vector<double> ratios;
    // False if a window never showed its squares; then the pair that failed is given, each
    // negative if that one never came.
    bool complete = false;
    double failedGame = 0;
    double failedBare = 0;

    Summary gameSummary() const { return summarize(game); }
    Summary bareSummary() const { return summarize(bare); }
    double ratio() const { return median(ratios); }
};

StartUp measureStartUp(const ScreenWatch& screen, const QProcessEnvironment& environment);
