#pragma once

#include <chrono>
#include <functional>
#include <memory>

// The system's own timer for a single moment on the steady clock, woken through the event loop
// of the thread that made it. Each platform has its own, in its own file.
class SystemTimer {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~SystemTimer() = default;

    // Replaces any moment set before: a replaced or cancelled moment never calls back. An exact
    // moment is one a timer is due at, kept to as closely as the system can; any other (the
    // loop's look at itself) may come a little late, and costs nothing to wait for.
    virtual void wakeAt(Clock::time_point moment, bool exact) = 0;
    virtual void cancel() = 0;
};

// None where the system refuses one; onWake is called on the event loop once a moment comes.
std::unique_ptr<SystemTimer> openSystemTimer(std::function<void()> onWake);
