#pragma once

#include "qt_timer.h"
#include "timer.h"

// Makes the game's timers on the Qt event loop of the calling thread.
class QtTimerFactory : public TimerFactory {
public:
    explicit QtTimerFactory(QtTimer::Now now = QtTimer::Clock::now) : now(now) {}

    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override {
        return std::make_unique<QtTimer>(milliseconds, std::move(onTick), now);
    }

private:
    QtTimer::Now now;
};
