#pragma once

#include "random_source.h"

#include <cstddef>
#include <vector>

// Draws the given squares in turn, over and over, so a test can choose its sequence.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> squares) : squares(std::move(squares)) {}

    void seed(std::uint64_t) override {}
    double uniform() override {
        const int square = squares[next++ % squares.size()];
        return (square + 0.5) / 4.0;
    }

private:
    std::vector<int> squares;
    std::size_t next = 0;
};
