#pragma once

#include "game_events.h"

#include <cstdint>
#include <functional>
#include <vector>

// Every event the game tells, with its time.
class RecordingEvents : public GameEvents {
public:
    struct Flash {
        std::int64_t time;
        int square;
        friend bool operator==(const Flash&, const Flash&) = default;
    };

    explicit RecordingEvents(std::function<std::int64_t()> clock) : clock(std::move(clock)) {}

    void flashShown(int square) override { flashes.push_back({clock(), square}); }

    std::vector<Flash> flashes;

private:
    std::function<std::int64_t()> clock;
};
