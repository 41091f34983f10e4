#pragma once

#include <chrono>
#include <optional>

// The game handles each event at one instant, as the engine's manual clock has it: while a
// HandlerMoment lives, timers enabled count from its moment, however long the handler takes
// (starting a sound can take a millisecond). A timer's tick is handled at the moment it was due;
// the window marks each click it hands to the game.
class HandlerMoment {
public:
    using Clock = std::chrono::steady_clock;

    explicit HandlerMoment(Clock::time_point moment = Clock::now());
    ~HandlerMoment();
    HandlerMoment(const HandlerMoment&) = delete;
    HandlerMoment& operator=(const HandlerMoment&) = delete;

    // The moment of the innermost event being handled, if any.
    static std::optional<Clock::time_point> current();

private:
    Clock::time_point moment;
    const HandlerMoment* outer;
};
