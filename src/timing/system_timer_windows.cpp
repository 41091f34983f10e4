#include "system_timer.h"

#include "timing_log.h"

#include <QWinEventNotifier>

#include <algorithm>
#include <optional>

#include <windows.h>

namespace {

// Asks for a timer that keeps to its moment within the kernel's wake-up latency, not the
// 15.6 ms tick of an ordinary one (Windows 10 1803 and later; older ones refuse it). MinGW's
// headers do not name it yet.
constexpr DWORD highResolution = 0x00000002;

using namespace std::chrono_literals;

// Where the system's timer is coarser than its promise (Wine's server ends every wait on its next
// whole millisecond, and is then up to another late), the timer is set early by a lead and the
// last stretch to the moment is spun out on the steady clock. The lead follows how late this
// system's timer has come: up by a step when a wake came later than the lead, down by a ninth of
// that when not, so that about one wake in ten overruns it (by a fraction of a millisecond) and
// the rest spin no longer than they must. Where the timer keeps to its moment the lead shrinks
// towards nothing, and so does the spinning. It starts where Wine needs it.
constexpr std::chrono::nanoseconds firstLead = 2ms;
constexpr std::chrono::nanoseconds longestLead = 4ms;
constexpr std::chrono::nanoseconds leadRaise = 180us;
constexpr std::chrono::nanoseconds leadLower = 20us;
// A wake later than this past its moment leaves its handler little of the game's allowance for a
// late one, so the detail lines say so: the schedule's "late handler" after it is then the wake's.
constexpr std::chrono::nanoseconds lateWake = 1ms;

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

    void wakeAt(Clock::time_point moment, bool exact) override {
        armed = moment;
        spun = exact;
        set(moment);
    }

    void cancel() override {
        armed.reset();
        CancelWaitableTimer(timer);
    }

private:
    void set(Clock::time_point moment) {
        const Clock::time_point now = Clock::now();
        setFor = std::max(now, spun ? moment - lead : moment);
        // In 100 ns units, negative for a wait from now; the shortest wait there is for a
        // moment already past.
        const auto wait =
            std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(setFor -
                                                                                          now);
        LARGE_INTEGER due;
        due.QuadPart = -std::max<LONGLONG>(1, wait.count());
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    }

    void learn(Clock::duration late) {
        lead = late > lead ? std::min(lead + leadRaise, longestLead)
                           : std::max(lead - leadLower, Clock::duration::zero());
    }

    // The notice may be for a moment since replaced or cancelled, or come before the timer was
    // due: then it is set again. Otherwise it came within the lead of the moment, or after it,
    // and for an exact moment the rest of the way is spun, never longer than the lead.
    void expired() {
        if (!armed)
            return;
        const Clock::time_point now = Clock::now();
        if (now < setFor) {
            set(*armed);
            return;
        }
        if (!spun) {
            armed.reset();
            onWake();
            return;
        }
        learn(now - setFor);
        if (now - *armed > lateWake)
            qCDebug(timingLog, "wake: the system's timer came %.3f ms after its moment, at %.3f ms",
                    std::chrono::duration<double, std::milli>(now - *armed).count(),
                    std::chrono::duration<double, std::milli>(now.time_since_epoch()).count());
        while (Clock::now() < *armed)
            YieldProcessor();
        armed.reset();
        onWake();
    }

    HANDLE timer;
    QWinEventNotifier notifier;
    std::function<void()> onWake;
    std::optional<Clock::time_point> armed;
    Clock::time_point setFor;
    bool spun = false;
    Clock::duration lead = firstLead;
};

} // namespace

std::unique_ptr<SystemTimer> openSystemTimer(std::function<void()> onWake) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS);
    if (!timer)
        return nullptr;
    return std::make_unique<WaitableTimer>(timer, std::move(onWake));
}
