#include "qt_timer.h"

#include "handler_moment.h"

QtTimer::QtTimer(int milliseconds, std::function<void()> onTick, Now now)
    : period(milliseconds), onTick(std::move(onTick)), now(now), wake([this] { tick(); }) {}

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
    due = HandlerMoment::current().value_or(now()) + period;
    wake.wakeAt(due);
}

void QtTimer::tick() {
    if (!enabled)
        return;
    const HandlerMoment handled(due);
    due += period;
    // Like QTimer, a timer that has fallen a whole interval behind skips what it missed.
    const Clock::time_point moment = now();
    if (due < moment)
        due = moment + period;
    wake.wakeAt(due);
    onTick();
}
