#include "system_timer.h"

#include <QWinEventNotifier>

#include <algorithm>
#include <optional>

#include <windows.h>

namespace {

// Asks for a timer that keeps to its moment within the kernel's wake-up latency, not the
// 15.6 ms tick of an ordinary one (Windows 10 1803 and later; older ones refuse it). MinGW's
// headers do not name it yet.
constexpr DWORD highResolution = 0x00000002;

// A high-resolution waitable timer, waited on through the event loop's event notifier. Its
// moments are relative waits from now: an absolute one would be on the wall clock, which the
// user or the network may move.
class WaitableTimer : public SystemTimer {
public:
    WaitableTimer(HANDLE timer, std::function<void()> onWake)
        : timer(timer), notifier(timer), onWake(std::move(onWake)) {
        QObject::connect(&notifier, &QWinEventNotifier::activated, &notifier,
                         [this] { expired(); });
    }

    ~WaitableTimer() override {
        notifier.setEnabled(false);
        CancelWaitableTimer(timer);
        CloseHandle(timer);
    }

    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    void wakeAt(Clock::time_point moment) override {
        armed = moment;
        set(moment);
    }

    void cancel() override {
        armed.reset();
        CancelWaitableTimer(timer);
    }

private:
    void set(Clock::time_point moment) {
        // In 100 ns units, negative for a wait from now; the shortest wait there is for a
        // moment already past.
        const auto wait =
            std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(
                moment - Clock::now());
        LARGE_INTEGER due;
        due.QuadPart = -std::max<LONGLONG>(1, wait.count());
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    }

    // The notice may be for a moment since replaced or cancelled, or come a hair before the
    // steady clock reaches the moment: then it is the moment that counts.
    void expired() {
        if (!armed)
            return;
        if (Clock::now() < *armed) {
            set(*armed);
            return;
        }
        armed.reset();
        onWake();
    }

    HANDLE timer;
    QWinEventNotifier notifier;
    std::function<void()> onWake;
    std::optional<Clock::time_point> armed;
};

} // namespace

std::unique_ptr<SystemTimer> openSystemTimer(std::function<void()> onWake) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS);
    if (!timer)
        return nullptr;
    return std::make_unique<WaitableTimer>(timer, std::move(onWake));
}
