/*
 * Runs timers in virtual time by jumping from deadline to deadline. The public methods pick the
 * next timer with nextDue, move the clock with waitUntil and deliver the tick through fireDue and
 * fire. Before a tick is chosen and after its handler returns, look lets StallRule decide how far
 * to push the deadlines back. That rests on two times: wall, which always moves, and alive, which
 * falls behind it only during a stall.
 */
#include "manual_clock.h"

#include "stall_rule.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

StallRule::Duration asDuration(std::int64_t milliseconds) {
    return std::chrono::milliseconds(milliseconds);
}

} // namespace

class ManualClock::ManualTimer : public Timer {
public:
    ManualTimer(ManualClock& clock, int milliseconds, std::function<void()> onTick)
        : clock(clock), onTick(std::move(onTick)) {
        // Comes before the registration because it can throw, which would leave a dangling pointer
        // in the clock's list. The destructor removes the pointer, so the clock must outlive its
        // timers.
        setInterval(milliseconds);
        clock.timers.push_back(this);
    }
    ~ManualTimer() override { std::erase(clock.timers, this); }

    void setEnabled(bool on) override {
        // Enabling a running timer keeps its deadline, whereas setInterval restarts the wait.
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
        // Inside a tick now() is the due time, so late handling adds no drift: a tick due at 100
        // but handled at 130 with a period of 50 is next due at 150.
        deadline = clock.now() + period;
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

bool ManualClock::armedSince(std::uint64_t arming) const {
    return std::any_of(timers.begin(), timers.end(), [arming](const ManualTimer* timer) {
        return timer->enabled && timer->armedAs >= arming;
    });
}

void ManualClock::waitUntil(std::int64_t moment) {
    if (moment <= wall)
        return;
    // Both move together because the loop runs while it waits. stall moves wall alone, and look
    // reads the gap.
    wall = moment;
    alive = moment;
}

void ManualClock::look(std::optional<std::int64_t> armedFrom) {
    if (const ManualTimer* next = nextDue()) {
        std::optional<StallRule::Duration> handled;
        if (armedFrom)
            handled = asDuration(*armedFrom);
        const StallRule::Shift moved = StallRule::shift(
            {asDuration(wall), asDuration(next->deadline), asDuration(alive), {}, handled});
        const auto by = std::chrono::duration_cast<std::chrono::milliseconds>(moved.by).count();
        // All enabled timers shift by the same amount, which keeps their order and spacing.
        for (ManualTimer* timer : timers)
            if (timer->enabled)
                timer->deadline += by;
    }
    alive = wall;
}

bool ManualClock::fireDue() {
    // Must come before the choice, since a shift can move a deadline past wall.
    look(std::nullopt);
    ManualTimer* next = nextDue();
    if (!next || next->deadline > wall)
        return false;
    fire(*next);
    return true;
}

void ManualClock::fire(ManualTimer& timer) {
    const std::int64_t moment = timer.deadline;
    // Taken before the timer is re-armed, so that arming counts too unless the handler disables
    // the timer.
    const std::uint64_t firstArming = armings;
    handling = moment;
    // A periodic timer is due again one interval after this tick, unless its handler says
    // otherwise.
    timer.arm();
    timer.onTick();
    handling.reset();
    wall += std::exchange(held, 0);
    // The loop looks again as the handler returns.
    look(armedSince(firstArming) ? std::optional(moment) : std::nullopt);
}

void ManualClock::stall(std::int64_t milliseconds) {
    if (handling) {
        // Only saved up here; fire adds it to wall after the handler returns.
        held += milliseconds;
        return;
    }
    wall += milliseconds;
    while (fireDue()) {
    }
}

void ManualClock::advance(std::int64_t milliseconds) {
    const std::int64_t target = wall + milliseconds;
    for (;;) {
        // Handlers may arm or stop timers, so the next deadline is looked up afresh each round.
        while (fireDue()) {
        }
        const ManualTimer* next = nextDue();
        if (!next || next->deadline > target)
            break;
        waitUntil(next->deadline);
    }
    // A hold inside a tick may have gone past the target already.
    waitUntil(target);
}

bool ManualClock::fireNext() {
    const ManualTimer* next = nextDue();
    if (!next)
        return false;
    // Does nothing for an overdue tick, which then fires late.
    waitUntil(next->deadline);
    return fireDue();
}

bool ManualClock::runUntil(const std::function<bool()>& done, std::int64_t limit) {
    const std::int64_t end = wall + limit;
    while (!done()) {
        const ManualTimer* next = nextDue();
        // A tick due exactly at the end still fires. On failure the clock stays at the last tick,
        // not at the end.
        if (!next || next->deadline > end)
            return false;
        fireNext();
    }
    return true;
}
