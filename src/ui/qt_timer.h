#pragma once

#include "deadline_wake.h"
#include "timer.h"

#include <chrono>

// A game timer on the Qt event loop. Its ticks keep to the moments the game's formulas give,
// within well under a millisecond: each tick is due one interval after the one before, however
// late that one ran, and a timer enabled from another timer's tick counts from the moment that
// tick was due, as the engine's manual clock does, so a chain of timers adds no lateness.
class QtTimer : public Timer {
public:
    QtTimer(int milliseconds, std::function<void()> onTick);

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled; }
    // Restarts a running timer's count, as QTimer does and the game expects.
    void setInterval(int milliseconds) override;
    int interval() const override { return int(period.count()); }

private:
    using Clock = DeadlineWake::Clock;

    void restart();
    void tick();

    std::chrono::milliseconds period;
    std::function<void()> onTick;
    bool enabled = false;
    Clock::time_point due;
    DeadlineWake wake;
};

class QtTimerFactory : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override {
        return std::make_unique<QtTimer>(milliseconds, std::move(onTick));
    }
};
