#pragma once

#include "system_timer.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// Calls back once at a moment on the steady clock. Qt 6.4 rounds each wait of the event loop up
// to a whole millisecond, so a QTimer fires up to a millisecond late, and later still along a
// chain of them; the system's own timer wakes the event loop instead (a timerfd on Linux, a
// high-resolution waitable timer on Windows, set early and spun out where the system ends its
// waits on whole milliseconds, as Wine does), within the kernel's wake-up latency. Where the
// system refuses one, a precise QTimer does the waking.
class DeadlineWake {
public:
    using Clock = std::chrono::steady_clock;

    explicit DeadlineWake(std::function<void()> onWake);
    ~DeadlineWake();
    DeadlineWake(const DeadlineWake&) = delete;
    DeadlineWake& operator=(const DeadlineWake&) = delete;

    // Replaces any moment set before; exact as for SystemTimer::wakeAt.
    void wakeAt(Clock::time_point moment, bool exact);
    void cancel();

private:
    std::function<void()> onWake;
    std::unique_ptr<SystemTimer> systemTimer;
    QTimer fallback;
};
