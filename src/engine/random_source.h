#pragma once

#include <cstdint>
#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint64_t value) = 0;
    // Uniform in [0, 1).
    virtual double uniform() = 0;
};

// The program's generator. The draw is built from the top 53 bits by hand rather than with
// std::uniform_real_distribution, whose output differs between standard libraries, so a seed
// replays the same game everywhere.
class MersenneRandom : public RandomSource {
public:
    void seed(std::uint64_t value) override { engine.seed(value); }
    double uniform() override { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine;
};
