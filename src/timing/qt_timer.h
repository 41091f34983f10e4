#pragma once

#include "deadline_wake.h"
#include "timer.h"

#include <chrono>
#include <functional>

// A game timer on the Qt event loop. Its ticks keep to the moments the game's formulas give,
// within well under a millisecond: each tick is due one interval after the one before, however
// late that one ran, and a timer enabled while an event is handled counts from that event's
// moment (see HandlerMoment), so a chain of timers adds no lateness.
class QtTimer : public Timer {
public:
    using Clock = DeadlineWake::Clock;
    // Where "now" comes from: the steady clock, or a test's own.
    using Now = Clock::time_point (*)();

    QtTimer(int milliseconds, std::function<void()> onTick, Now now = Clock::now);

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled; }
    // Restarts a running timer's count, as QTimer does and the game expects.
    void setInterval(int milliseconds) override;
    int interval() const override { return int(period.count()); }

    // The moment the next tick is due; meaningful while enabled.
    Clock::time_point dueAt() const { return due; }

private:
    void restart();
    void tick();

    std::chrono::milliseconds period;
    std::function<void()> onTick;
    Now now;
    bool enabled = false;
    Clock::time_point due;
    DeadlineWake wake;
};
