#pragma once

#include "timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Virtual time for the engine: timers fire only when the test advances the clock, in deadline
// order, ties in the order they were armed. Inside a tick, "now" is that tick's due time.
class ManualClock : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override;

    std::int64_t now() const { return current; }
    // Fires every tick due up to now + milliseconds, then stands at that time.
    void advance(std::int64_t milliseconds);
    // Fires the next tick, moving time to it; false when no timer is enabled.
    bool fireNext();
    // Fires ticks until the predicate holds or limit milliseconds have passed; true if it held.
    bool runUntil(const std::function<bool()>& done, std::int64_t limit);

private:
    class ManualTimer;
    ManualTimer* nextDue() const;
    void fire(ManualTimer& timer);

    std::int64_t current = 0;
    std::uint64_t armings = 0;
    std::vector<ManualTimer*> timers;
};
