#include "manual_clock.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

class ManualClock::ManualTimer : public Timer {
public:
    ManualTimer(ManualClock& clock, int milliseconds, std::function<void()> onTick)
        : clock(clock), onTick(std::move(onTick)) {
        setInterval(milliseconds);
        clock.timers.push_back(this);
    }
    ~ManualTimer() override { std::erase(clock.timers, this); }

    void setEnabled(bool on) override {
        if (on && !enabled)
            arm();
        enabled = on;
    }
    bool isEnabled() const override { return enabled; }
    void setInterval(int milliseconds) override {
        // A real timer would spin at zero; here it would hang the test instead.
        if (milliseconds < 1)
            throw std::invalid_argument("timer interval below 1 ms");
        period = milliseconds;
        if (enabled)
            arm();
    }
    int interval() const override { return period; }

    void arm() {
        deadline = clock.current + period;
        armedAs = clock.armings++;
    }

    ManualClock& clock;
    std::function<void()> onTick;
    int period = 1;
    bool enabled = false;
    std::int64_t deadline = 0;
    std::uint64_t armedAs = 0;
};

std::unique_ptr<Timer> ManualClock::createTimer(int milliseconds, std::function<void()> onTick) {
    return std::make_unique<ManualTimer>(*this, milliseconds, std::move(onTick));
}

ManualClock::ManualTimer* ManualClock::nextDue() const {
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : timers)
        if (timer->enabled && (!next || std::tie(timer->deadline, timer->armedAs) <
                                            std::tie(next->deadline, next->armedAs)))
            next = timer;
    return next;
}

void ManualClock::fire(ManualTimer& timer) {
    current = timer.deadline;
    // A periodic timer is due again one interval after this tick, unless its handler says
    // otherwise.
    timer.arm();
    firing = true;
    timer.onTick();
    firing = false;
    if (held > 0)
        applyStall(std::exchange(held, 0));
}

void ManualClock::stall(std::int64_t milliseconds) {
    if (firing)
        held += milliseconds;
    else
        applyStall(milliseconds);
}

void ManualClock::applyStall(std::int64_t milliseconds) {
    if (milliseconds < Timer::stallMilliseconds) {
        advance(milliseconds);
        return;
    }
    current += milliseconds;
    for (ManualTimer* timer : timers)
        if (timer->enabled)
            timer->deadline += milliseconds;
}

void ManualClock::advance(std::int64_t milliseconds) {
    const std::int64_t target = current + milliseconds;
    while (ManualTimer* timer = nextDue()) {
        if (timer->deadline > target)
            break;
        fire(*timer);
    }
    // A short hold inside a tick may have caught up past the target already.
    current = std::max(current, target);
}

bool ManualClock::fireNext() {
    ManualTimer* timer = nextDue();
    if (!timer)
        return false;
    fire(*timer);
    return true;
}

bool ManualClock::runUntil(const std::function<bool()>& done, std::int64_t limit) {
    const std::int64_t end = current + limit;
    while (!done()) {
        ManualTimer* timer = nextDue();
        if (!timer || timer->deadline > end)
            return false;
        fire(*timer);
    }
    return true;
}
