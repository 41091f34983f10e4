#pragma once

#include "qt_timer.h"
#include "timer.h"
#include "timer_schedule.h"

// Makes the game's timers on the Qt event loop of the calling thread, all on one schedule. It
// must outlive the timers it makes.
class QtTimerFactory : public TimerFactory {
public:
    explicit QtTimerFactory(QtTimer::Now now = QtTimer::Clock::now) : schedule(now) {}

    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override {
        return std::make_unique<QtTimer>(schedule, milliseconds, std::move(onTick));
    }

private:
    TimerSchedule schedule;
};
