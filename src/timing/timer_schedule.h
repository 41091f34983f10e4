#pragma once

#include "deadline_wake.h"

#include <chrono>
#include <vector>

class QtTimer;

// The due moments of one factory's timers, on one wake of the event loop. It fires them in
// deadline order, ties in the order they were armed, and notices when the loop has been away.
//
// While any timer is enabled the loop is woken at least once a heartbeat, so the last moment it
// was known to run is never far behind. A wake that comes a stall or more after the moment it was
// due means the loop was held, stopped or starved: every enabled timer moves on by the time since
// the loop last ran. That may lengthen what was showing by up to a heartbeat, never shorten it.
class TimerSchedule {
public:
    using Clock = DeadlineWake::Clock;
    using Now = Clock::time_point (*)();

    explicit TimerSchedule(Now now);
    TimerSchedule(const TimerSchedule&) = delete;
    TimerSchedule& operator=(const TimerSchedule&) = delete;

    Clock::time_point now() const { return clock(); }
    void add(QtTimer& timer);
    void remove(QtTimer& timer);
    // A timer was enabled, disabled or given a new due moment.
    void changed(QtTimer& timer);
    // The order of arming, for ties.
    std::uint64_t nextArming() { return armings++; }

private:
    void run();
    QtTimer* nextDue() const;
    bool anyEnabled() const;
    void shift(Clock::duration by);
    void rearm();

    Now clock;
    std::vector<QtTimer*> timers;
    std::uint64_t armings = 0;
    Clock::time_point alive;
    bool running = false;
    DeadlineWake wake;
};
