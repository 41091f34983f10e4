#include "qt_timer.h"

QtTimer::QtTimer(int milliseconds, std::function<void()> onTick) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(milliseconds);
    QObject::connect(&timer, &QTimer::timeout, std::move(onTick));
}

void QtTimer::setEnabled(bool enabled) {
    // Enabling a running timer must not restart it.
    if (enabled == timer.isActive())
        return;
    if (enabled)
        timer.start();
    else
        timer.stop();
}
