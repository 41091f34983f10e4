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
    // Due again one interval after this tick's moment; if the handler returns late, the schedule
    // moves it on with the rest.
    due += period;
    armedAs = schedule.nextArming();
    onTick();
}
