#include "timer_schedule.h"

#include "qt_timer.h"

#include <algorithm>
#include <tuple>

namespace {

using namespace std::chrono_literals;

constexpr auto stall = std::chrono::milliseconds(Timer::stallMilliseconds);
// Often enough that a stall's start is known to within this, seldom enough to cost little: a
// hundred wake-ups a second, and only while the game's timers count.
constexpr auto heartbeat = 10ms;

} // namespace

TimerSchedule::TimerSchedule(Now now) : clock(now), wake([this] { run(); }) {}

void TimerSchedule::add(QtTimer& timer) {
    timers.push_back(&timer);
}

void TimerSchedule::remove(QtTimer& timer) {
    std::erase(timers, &timer);
    rearm();
}

void TimerSchedule::changed(QtTimer& timer) {
    // Outside a run the loop is known to be running now only when nothing was counting before;
    // otherwise this may be the middle of a slow handler, which the next wake will notice.
    if (!running && timer.enabled &&
        std::count_if(timers.begin(), timers.end(), [](const QtTimer* t) { return t->enabled; }) ==
            1)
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

bool TimerSchedule::anyEnabled() const {
    return std::any_of(timers.begin(), timers.end(), [](const QtTimer* t) { return t->enabled; });
}

void TimerSchedule::shift(Clock::duration by) {
    for (QtTimer* timer : timers)
        if (timer->enabled)
            timer->due += by;
}

void TimerSchedule::run() {
    running = true;
    for (;;) {
        QtTimer* next = nextDue();
        if (!next)
            break;
        const Clock::time_point woke = clock();
        const Clock::time_point expected = std::min(next->due, alive + heartbeat);
        if (woke - expected >= stall)
            shift(woke - alive);
        alive = woke;
        if (next->due > woke)
            break;
        next->fire();
    }
    running = false;
    rearm();
}

void TimerSchedule::rearm() {
    // Within a run the wake is set once the due timers have fired.
    if (running)
        return;
    const QtTimer* next = nextDue();
    if (!next) {
        wake.cancel();
        return;
    }
    wake.wakeAt(std::min(next->due, alive + heartbeat));
}
