#include "qt_timer.h"

namespace {

// The moment the tick being handled was due, while a handler runs.
const DeadlineWake::Clock::time_point* tickDue = nullptr;

} // namespace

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
    due = (tickDue ? *tickDue : Clock::now()) + period;
    wake.wakeAt(due);
}

void QtTimer::tick() {
    if (!enabled)
        return;
    const Clock::time_point handled = due;
    due += period;
    // Like QTimer, a timer that has fallen a whole interval behind skips what it missed.
    const Clock::time_point now = Clock::now();
    if (due < now)
        due = now + period;
    wake.wakeAt(due);
    const Clock::time_point* outer = tickDue;
    tickDue = &handled;
    onTick();
    tickDue = outer;
}
