/*
 * Pins down how the hand-driven clock orders, restarts and repeats its timers, which the exact
 * times in the engine tests rest on. Timer handlers write a name and the current time into a log
 * while the clock is advanced, and the tests compare that log with the expected ticks. Time moves
 * only when a test advances it, so the results are exact.
 */
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handlers hold the log by reference and the log points at the clock, so both have to outlive any
// tick.
struct Log {
    ManualClock* clock;
    std::vector<std::string> ticks;
    void add(const std::string& name) {
        ticks.push_back(name + "@" + std::to_string(clock->now()));
    }
};

TEST(ManualClock, FiresInDeadlineOrderAndTiesInArmingOrder) {
    ManualClock clock;
    Log log{&clock, {}};
    auto slow = clock.createTimer(30, [&] { log.add("slow"); });
    auto fast = clock.createTimer(10, [&] { log.add("fast"); });
    auto tie = clock.createTimer(30, [&] { log.add("tie"); });
    slow->setEnabled(true);
    fast->setEnabled(true);
    tie->setEnabled(true);
    clock.advance(30);
    // At 30 ms all three are due. The fast timer was armed again by its tick at 20, later than the
    // other two, so it goes last.
    EXPECT_EQ(log.ticks,
              (std::vector<std::string>{"fast@10", "fast@20", "slow@30", "tie@30", "fast@30"}));
}

// Ties go by arming, not by making: A is made first, but B is armed first.
TEST(ManualClock, TiesGoToTheTimerArmedFirstNotTheOneMadeFirst) {
    ManualClock clock;
    Log log{&clock, {}};
    auto a = clock.createTimer(30, [&] { log.add("a"); });
    auto b = clock.createTimer(30, [&] { log.add("b"); });
    b->setEnabled(true);
    a->setEnabled(true);
    clock.advance(30);
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"b@30", "a@30"}));
}

TEST(ManualClock, EnablingAnEnabledTimerKeepsItsCount) {
    ManualClock clock;
    Log log{&clock, {}};
    auto timer = clock.createTimer(100, [&] { log.add("t"); });
    timer->setEnabled(true);
    clock.advance(70);
    timer->setEnabled(true);
    clock.advance(30);
    // A count restarted by the second enabling at 70 would give the first tick at 170.
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"t@100"}));
}

TEST(ManualClock, SettingTheIntervalOfARunningTimerRestartsItsCount) {
    struct Case {
        int newInterval;
        std::int64_t firesAt;
    };
    // The full new interval runs from the change at 700, whatever had already elapsed: 700 + 200 =
    // 900.
    for (const Case& c : {Case{1000, 1700}, Case{500, 1200}, Case{200, 900}}) {
        ManualClock clock;
        Log log{&clock, {}};
        auto timer = clock.createTimer(1000, [&] { log.add("t"); });
        timer->setEnabled(true);
        clock.advance(700);
        timer->setInterval(c.newInterval);
        clock.advance(2000);
        ASSERT_FALSE(log.ticks.empty());
        EXPECT_EQ(log.ticks.front(), "t@" + std::to_string(c.firesAt)) << c.newInterval;
    }
}

TEST(ManualClock, SettingTheIntervalOfAStoppedTimerOnlyStoresIt) {
    ManualClock clock;
    Log log{&clock, {}};
    auto timer = clock.createTimer(1000, [&] { log.add("t"); });
    timer->setInterval(50);
    clock.advance(500);
    EXPECT_TRUE(log.ticks.empty());
    timer->setEnabled(true);
    clock.advance(50);
    // The stored 50 ms counts from the enabling at 500, not from the moment it was set.
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"t@550"}));
}

TEST(ManualClock, HandlersMayStartAndStopTimersDuringATick) {
    ManualClock clock;
    Log log{&clock, {}};
    // Both pointers are declared before either timer is made because the first handler uses the
    // second timer.
    std::unique_ptr<Timer> first;
    std::unique_ptr<Timer> second;
    first = clock.createTimer(25, [&] {
        log.add("first");
        second->setEnabled(true); // counts from this tick's due time
        first->setEnabled(false);
    });
    second = clock.createTimer(10, [&] {
        log.add("second");
        second->setEnabled(false);
        second->setEnabled(true); // a fresh interval from now
    });
    first->setEnabled(true);
    clock.advance(55);
    // One advance to 55 still ticks at the times between: 25 arms the second timer for 35, and
    // each restart adds 10.
    EXPECT_EQ(log.ticks,
              (std::vector<std::string>{"first@25", "second@35", "second@45", "second@55"}));
}

TEST(ManualClock, ARepeatingTimerKeepsItsPeriodAndStopsWhenDisabled) {
    ManualClock clock;
    Log log{&clock, {}};
    auto timer = clock.createTimer(40, [&] { log.add("t"); });
    timer->setEnabled(true);
    clock.advance(130);
    timer->setEnabled(false);
    clock.advance(1000);
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"t@40", "t@80", "t@120"}));
    // The clock moves the whole distance even with no timer running: 130 + 1000.
    EXPECT_EQ(clock.now(), 1130);
    EXPECT_FALSE(clock.fireNext());
}

TEST(ManualClock, RefusesAnIntervalThatWouldSpin) {
    ManualClock clock;
    auto timer = clock.createTimer(10, [] {});
    EXPECT_THROW(timer->setInterval(0), std::invalid_argument);
}

} // namespace
