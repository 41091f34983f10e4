#pragma once

#include <functional>
#include <memory>

// A tick source the game is paced by. While enabled it calls its tick handler once every
// interval. Enabling a disabled timer starts a fresh interval; enabling an enabled one changes
// nothing; setting the interval of a running timer restarts its count from now. Ticks come in
// the order they are due; ticks due at the same moment come in the order their timers were
// armed (enabled, given an interval while running, or due again after a tick), whatever the order
// the timers were made in.
//
// The loop that delivers the ticks may be held up; StallRule (stall_rule.h) says how the timers
// carry on then.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) = 0;
};
