#pragma once

#include "timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Virtual time for the engine: timers fire only when the test advances the clock, in deadline
// order, ties in the order they were armed. Inside a tick, "now" is that tick's due time.
//
// A stall is time that passes with no tick delivered, as when the process is stopped or a
// handler holds the loop. It follows the timers' rule: shorter than Timer::stallMilliseconds it
// is caught up on the ideal timeline, as if the ticks had come on time; from there on every
// enabled timer moves later by the stall.
class ManualClock : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override;

    std::int64_t now() const { return current; }
    // Fires every tick due up to now + milliseconds, then stands at that time.
    void advance(std::int64_t milliseconds);
    // Fires the next tick, moving time to it; false when no timer is enabled.
    bool fireNext();
    // Lets milliseconds pass with no tick delivered. Called inside a tick, the handler holds the
    // loop for that long: the stall follows once it returns.
    void stall(std::int64_t milliseconds);
    // Fires ticks until the predicate holds or limit milliseconds have passed; true if it held.
    bool runUntil(const std::function<bool()>& done, std::int64_t limit);

private:
    class ManualTimer;
    ManualTimer* nextDue() const;
    void fire(ManualTimer& timer);

    void applyStall(std::int64_t milliseconds);

    std::int64_t current = 0;
    bool firing = false;
    std::int64_t held = 0;
    std::uint64_t armings = 0;
    std::vector<ManualTimer*> timers;
};
