#include "timer_schedule.h"

#include "qt_timer.h"
#include "stall_rule.h"
#include "timing_log.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Often enough that a stall's start is known to within this, seldom enough to cost little: a
// hundred wake-ups a second, and only while the game's timers count.
constexpr auto heartbeat = 10ms;

StallRule::Duration sinceEpoch(TimerSchedule::Clock::time_point moment) {
    return moment.time_since_epoch();
}

double milliseconds(TimerSchedule::Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

TimerSchedule::TimerSchedule(Now now)
    : clock(now), owner(QThread::currentThread()), wake([this] { run(); }) {}

void TimerSchedule::add(QtTimer& timer) {
    Q_ASSERT(onOwnThread());
    timers.push_back(&timer);
}

void TimerSchedule::remove(QtTimer& timer) {
    Q_ASSERT(onOwnThread());
    std::erase(timers, &timer);
    rearm();
}

void TimerSchedule::changed(QtTimer&) {
    Q_ASSERT(onOwnThread());
    // With no timer counting the loop kept no watch of itself, so a timer that starts now starts
    // the watch from now. While it keeps watch, this may be the middle of a slow handler, which
    // the next look measures from the moment the loop was last known to run.
    if (!running && !watching)
        alive = clock();
    rearm();
}

QtTimer* TimerSchedule::nextDue() const {
    QtTimer* next = nullptr;
    for (QtTimer* timer : timers)
        if (timer->enabled &&
            (!next || std::tie(timer->due, timer->armedAs) < std::tie(next->due, next->armedAs)))
            next = timer;
    return next;
}

bool TimerSchedule::armedSince(std::uint64_t arming) const {
    return std::any_of(timers.begin(), timers.end(),
                       [arming](const QtTimer* t) { return t->enabled && t->armedAs >= arming; });
}

void TimerSchedule::look(Clock::time_point woke, Clock::duration slept, const QtTimer& next,
                         std::optional<Clock::time_point> armedFrom) {
    std::optional<StallRule::Duration> handled;
    if (armedFrom)
        handled = sinceEpoch(*armedFrom);
    const StallRule::Shift moved = StallRule::shift(
        {sinceEpoch(woke), sinceEpoch(next.due), sinceEpoch(alive), slept, handled});
    if (moved.by > Clock::duration::zero()) {
        if (moved.cause == StallRule::Cause::Away)
            qCDebug(timingLog,
                    "stall: the loop was away %.3f ms until %.3f ms; timers moved on by that",
                    milliseconds(moved.by), milliseconds(sinceEpoch(woke)));
        else
            qCDebug(timingLog,
                    "late handler: it armed a timer and returned %.3f ms after its moment, at %.3f "
                    "ms; timers moved on by that",
                    milliseconds(moved.by), milliseconds(sinceEpoch(woke)));
        shift(moved.by);
    }
    alive = woke;
}

void TimerSchedule::shift(Clock::duration by) {
    for (QtTimer* timer : timers)
        if (timer->enabled)
            timer->due += by;
}

void TimerSchedule::run() {
    Q_ASSERT(onOwnThread());
    running = true;
    // The wake came at the next due moment or at the heartbeat; after each handler the loop
    // looks again at once.
    Clock::duration slept = heartbeat;
    std::optional<Clock::time_point> armedFrom;
    while (QtTimer* next = nextDue()) {
        const Clock::time_point woke = clock();
        look(woke, std::exchange(slept, Clock::duration::zero()), *next, armedFrom);
        if (next->due > woke)
            break;
        const std::uint64_t firstArming = armings;
        const Clock::time_point moment = next->due;
        next->fire();
        armedFrom.reset();
        if (armedSince(firstArming))
            armedFrom = moment;
    }
    running = false;
    rearm();
}

void TimerSchedule::rearm() {
    // Within a run the wake is set once the due timers have fired.
    if (running)
        return;
    const QtTimer* next = nextDue();
    watching = next != nullptr;
    if (!watching) {
        wake.cancel();
        return;
    }
    const Clock::time_point beat = alive + heartbeat;
    wake.wakeAt(std::min(next->due, beat), next->due <= beat);
}
