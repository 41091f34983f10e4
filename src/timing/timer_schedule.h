#pragma once

#include "deadline_wake.h"

#include <QThread>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QtTimer;

// The due moments of one factory's timers, on one wake of the event loop. It fires them in
// deadline order, ties as Timer says, and moves them on as StallRule says when the loop has been
// held up.
//
// While any timer is enabled the loop is woken at least once a heartbeat, so that a stall is
// noticed even while only a long timer counts. Everything here runs on the thread that made the
// schedule, the thread of the event loop that wakes it.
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
    bool armedSince(std::uint64_t arming) const;
    // Moves the timers on as StallRule says, now that the loop looks at them.
    void look(Clock::time_point woke, Clock::duration slept, const QtTimer& next,
              std::optional<Clock::time_point> armedFrom);
    void shift(Clock::duration by);
    void rearm();
    bool onOwnThread() const { return QThread::currentThread() == owner; }

    Now clock;
    QThread* const owner;
    std::vector<QtTimer*> timers;
    std::uint64_t armings = 0;
    // The last moment the loop was known to run.
    Clock::time_point alive;
    // Whether the wake is set, which it is while any timer is enabled.
    bool watching = false;
    bool running = false;
    DeadlineWake wake;
};
