#pragma once

#include <functional>
#include <memory>

// A tick source the game is paced by. While enabled it calls its tick handler once every
// interval. Enabling a disabled timer starts a fresh interval; enabling an enabled one changes
// nothing; setting the interval of a running timer restarts its count from now.
//
// The loop that delivers the ticks may stall: the process stopped, the machine starved, a slow
// call inside a handler. A tick that comes late by less than stallMilliseconds is handled as if
// it had come on time, so the timeline keeps to its ideal moments. Past that, the loop was away:
// every enabled timer's due moment moves later by the time it was away, all together, so the
// game goes on from where it stood as if the stall had not happened.
class Timer {
public:
    // Far above the lateness of a tick on a busy machine, well below the shortest time a flash is
    // lit (52 ms at the top speed).
    static constexpr int stallMilliseconds = 25;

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
