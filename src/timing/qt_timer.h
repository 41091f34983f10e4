#pragma once

#include "timer.h"
#include "timer_schedule.h"

#include <chrono>
#include <cstdint>
#include <functional>

// A game timer on the Qt event loop. Its ticks keep to the moments the game's formulas give,
// within well under a millisecond: each tick is due one interval after the one before, however
// late that one ran, and a timer enabled while an event is handled counts from that event's
// moment (see HandlerMoment), so a chain of timers adds no lateness. Its schedule decides when
// it fires and moves it on as StallRule says.
class QtTimer : public Timer {
public:
    using Clock = TimerSchedule::Clock;
    using Now = TimerSchedule::Now;

    QtTimer(TimerSchedule& schedule, int milliseconds, std::function<void()> onTick);
    ~QtTimer() override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled; }
    // Restarts a running timer's count, as QTimer does and the game expects.
    void setInterval(int milliseconds) override;
    int interval() const override { return int(period.count()); }

    // The moment the next tick is due; meaningful while enabled.
    Clock::time_point dueAt() const { return due; }

private:
    friend class TimerSchedule;

    void restart();
    // Handles the tick due now, at the moment it was due.
    void fire();

    TimerSchedule& schedule;
    std::chrono::milliseconds period;
    std::function<void()> onTick;
    bool enabled = false;
    Clock::time_point due;
    std::uint64_t armedAs = 0;
};
