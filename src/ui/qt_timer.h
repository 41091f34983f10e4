#pragma once

#include "deadline_wake.h"
#include "timer.h"

#include <chrono>
#include <optional>

// A game timer on the Qt event loop. Its ticks keep to the moments the game's formulas give,
// within well under a millisecond: each tick is due one interval after the one before, however
// late that one ran, and a timer enabled while an event is handled counts from that event's
// moment (see HandlerMoment), so a chain of timers adds no lateness.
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

// The game handles each event at one instant, as the engine's manual clock has it: while a
// HandlerMoment lives, timers enabled count from its moment, however long the handler takes
// (starting a sound can take a millisecond). A timer's tick is handled at the moment it was due;
// the window marks each click it hands to the game.
class HandlerMoment {
public:
    using Clock = DeadlineWake::Clock;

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

class QtTimerFactory : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override {
        return std::make_unique<QtTimer>(milliseconds, std::move(onTick));
    }
};
