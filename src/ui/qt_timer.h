#pragma once

#include "timer.h"

#include <QTimer>

// A game timer on the Qt event loop. Precise timers keep their period: coarse ones may fire
// up to 5% early or late, which would smear the flashes.
class QtTimer : public Timer {
public:
    QtTimer(int milliseconds, std::function<void()> onTick);

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return timer.isActive(); }
    // QTimer restarts a running timer's count here, as the game expects.
    void setInterval(int milliseconds) override { timer.setInterval(milliseconds); }
    int interval() const override { return timer.interval(); }

private:
    QTimer timer;
};

class QtTimerFactory : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(int milliseconds, std::function<void()> onTick) override {
        return std::make_unique<QtTimer>(milliseconds, std::move(onTick));
    }
};
