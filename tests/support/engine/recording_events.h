/*
 * Appends each flash to a public list, stamped by the clock function given at construction, so a
 * test can compare squares and times afterwards.
 */
#pragma once

#include "game_events.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

// Every event the game tells, with its time.
class RecordingEvents : public GameEvents {
public:
    struct Flash {
        std::int64_t time;
        int square;
        friend bool operator==(const Flash&, const Flash&) = default;
        // Gives a readable form for output, such as "square 2 at 400".
        friend std::ostream& operator<<(std::ostream& out, const Flash& flash) {
            return out << "square " << flash.square << " at " << flash.time;
        }
    };

    explicit RecordingEvents(std::function<std::int64_t()> clock) : clock(std::move(clock)) {}

    void flashShown(int square) override { flashes.push_back({clock(), square}); }

    std::vector<Flash> flashes;

private:
    std::function<std::int64_t()> clock;
};
