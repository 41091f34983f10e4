#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

// Calls back once at a moment on the steady clock. Qt 6.4 rounds each wait of the event loop up
// to a whole millisecond, so a QTimer fires up to a millisecond late, and later still along a
// chain of them; on Linux a timerfd wakes the event loop instead, within the kernel's wake-up
// latency. Elsewhere, or if the kernel refuses a timerfd, a precise QTimer does the waking.
class DeadlineWake {
public:
    using Clock = std::chrono::steady_clock;

    explicit DeadlineWake(std::function<void()> onWake);
    ~DeadlineWake();
    DeadlineWake(const DeadlineWake&) = delete;
    DeadlineWake& operator=(const DeadlineWake&) = delete;

    // Replaces any moment set before.
    void wakeAt(Clock::time_point moment);
    void cancel();

private:
    std::function<void()> onWake;
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer fallback;
};
