#include "qt_timer.h"

#include "handler_moment.h"

QtTimer::QtTimer(TimerSchedule& schedule, int milliseconds, std::function<void()> onTick)
    : schedule(schedule), period(milliseconds), onTick(std::move(onTick)) {
    schedule.add(*this);
}

QtTimer::~QtTimer() {
    schedule.remove(*this);
}

void QtTimer::setEnabled(bool enable) {
    // Enabling a running timer must not restart it.
    if (enable == enabled)
        return;
    enabled = enable;
    if (enabled)
        restart();
    else
        schedule.changed(*this);
}

void QtTimer::setInterval(int milliseconds) {
    period = std::chrono::milliseconds(milliseconds);
    if (enabled)
        restart();
}

void QtTimer::restart() {
    due = HandlerMoment::current().value_or(schedule.now()) + period;
    armedAs = schedule.nextArming();
    schedule.changed(*this);
}

void QtTimer::fire() {
    const HandlerMoment handled(due);
    due += period;
    // Like QTimer, a timer that has fallen a whole interval behind skips what it missed.
    const Clock::time_point now = schedule.now();
    if (due < now)
        due = now + period;
    armedAs = schedule.nextArming();
    onTick();
}
