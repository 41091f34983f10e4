#pragma once

#include "timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Virtual time for the engine: timers fire only when the test advances the clock, in deadline
// order, ties as Timer says. Inside a tick, "now" is that tick's due time.
//
// A stall is time that passes with no tick delivered, as when the process is stopped or a
// handler holds the loop. The clock's loop looks at its timers as the Qt schedule's does and
// follows the same StallRule, as a loop that knows to the millisecond when it last ran and
// whose handlers take no time unless they hold it.
class ManualClock : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override;

    std::int64_t now() const { return handling.value_or(wall); }
    // The time that has passed: outside a tick the same as now(), inside a tick handled late
    // later than it. What a handler shows reaches the screen at this time.
    std::int64_t wallTime() const { return wall; }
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
    bool armedSince(std::uint64_t arming) const;
    // The loop waits, running, until then.
    void waitUntil(std::int64_t moment);
    // The loop looks at its timers, then fires the next tick if it is due: true if it did.
    bool fireDue();
    void look(std::optional<std::int64_t> armedFrom);
    void fire(ManualTimer& timer);

    std::int64_t wall = 0;
    // The last moment the loop was known to run.
    std::int64_t alive = 0;
    // The moment of the tick being handled.
    std::optional<std::int64_t> handling;
    std::int64_t held = 0;
    std::uint64_t armings = 0;
    std::vector<ManualTimer*> timers;
};
