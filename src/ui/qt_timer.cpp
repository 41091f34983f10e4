/*
 * Keeps repeating timers on a schedule of due moments instead of the clock: each tick derives the
 * next due moment from its own, then runs the callback. HandlerMoment objects form a stack through
 * innermost, so a timer enabled inside a callback counts from that tick's due moment.
 */
#include "qt_timer.h"

namespace {

const HandlerMoment* innermost = nullptr;

} // namespace

HandlerMoment::HandlerMoment(Clock::time_point moment) : moment(moment), outer(innermost) {
    innermost = this;
}

HandlerMoment::~HandlerMoment() {
    innermost = outer;
}

std::optional<HandlerMoment::Clock::time_point> HandlerMoment::current() {
    if (!innermost)
        return std::nullopt;
    return innermost->moment;
}

QtTimer::QtTimer(int milliseconds, std::function<void()> onTick)
    : period(milliseconds), onTick(std::move(onTick)), wake([this] { tick(); }) {}

void QtTimer::setEnabled(bool enable) {
    // Enabling a running timer must not restart it.
    if (enable == enabled)
        return;
    enabled = enable;
    if (enabled)
        restart();
    else
        wake.cancel();
}

void QtTimer::setInterval(int milliseconds) {
    period = std::chrono::milliseconds(milliseconds);
    if (enabled)
        restart();
}

void QtTimer::restart() {
    due = HandlerMoment::current().value_or(Clock::now()) + period;
    wake.wakeAt(due);
}

void QtTimer::tick() {
    if (!enabled)
        return;
    const HandlerMoment handled(due);
    due += period;
    // Like QTimer, a timer that has fallen a whole interval behind skips what it missed.
    const Clock::time_point now = Clock::now();
    // With a 100 ms period, a tick due at 0 but run at 250 finds 100 already past and moves to
    // 350.
    if (due < now)
        due = now + period;
    // Armed before the callback, so that a callback that disables the timer or changes its
    // interval has the last word.
    wake.wakeAt(due);
    onTick();
}
