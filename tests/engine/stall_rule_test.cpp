#include "stall_rule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Duration = StallRule::Duration;
using Cause = StallRule::Cause;

struct Case {
    const char* name;
    StallRule::Look look;
    Duration by;
    Cause cause;
};

double milliseconds(Duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class StallRuleTable : public testing::TestWithParam<Case> {};

TEST_P(StallRuleTable, MovesTheTimersOnByTheTimeAwayOrTheLateness) {
    const Case& c = GetParam();
    const StallRule::Shift moved = StallRule::shift(c.look);
    EXPECT_EQ(milliseconds(moved.by), milliseconds(c.by));
    EXPECT_EQ(moved.cause, c.cause);
}

// Times in milliseconds from the moment the loop last ran. The loop's own sleep is a heartbeat
// of 10 ms while it waits, and nothing straight after a handler.
INSTANTIATE_TEST_SUITE_P(
    Looks, StallRuleTable,
    testing::Values(
        Case{"OnTime", {100ms, 100ms, 90ms, 10ms, {}}, 0ms, Cause::None},
        Case{"LateBelowTheStall", {124ms, 100ms, 95ms, 10ms, {}}, 0ms, Cause::None},
        Case{"LateByTheStall", {125ms, 100ms, 95ms, 10ms, {}}, 25ms, Cause::Away},
        // Waiting for a long timer, the loop was due to look again at its heartbeat: it was away
        // from then on, not from when it last ran. The time before the heartbeat it was running.
        Case{"StoppedWhileALongTimerCounts", {36ms, 2000ms, 0ms, 10ms, {}}, 26ms, Cause::Away},
        Case{"HeldBelowTheStallWhileALongTimerCounts",
             {34ms, 2000ms, 0ms, 10ms, {}},
             0ms,
             Cause::None},
        // Straight after a handler the loop looks again at once: a hold is measured from the
        // handler's start, whatever is due next.
        Case{"HeldInAHandlerBelowTheStall", {24ms, 30ms, 0ms, 0ms, {}}, 0ms, Cause::None},
        Case{"HeldInAHandlerForTheStall", {30ms, 30ms, 0ms, 0ms, {}}, 30ms, Cause::Away},
        Case{"HeldInAHandlerWithNothingDueSoon", {45ms, 2000ms, 0ms, 0ms, {}}, 45ms, Cause::Away},
        // The model of the engine tests knows when it last ran to the millisecond.
        Case{"StalledOnTheManualClock", {3025ms, 2365ms, 25ms, 0ms, {}}, 3000ms, Cause::Away},
        // A handler that armed a timer counts it from its tick's moment only while it returned
        // within the tolerance of it.
        Case{"ArmedOnTime", {101ms, 109ms, 101ms, 0ms, 100ms}, 0ms, Cause::None},
        Case{"ArmedWithinTheTolerance", {102ms, 109ms, 102ms, 0ms, 100ms}, 0ms, Cause::None},
        Case{"ArmedLate", {112ms, 109ms, 112ms, 0ms, 100ms}, 12ms, Cause::LateHandler},
        Case{"ArmedLateAndHeld", {150ms, 109ms, 120ms, 0ms, 100ms}, 50ms, Cause::LateHandler},
        Case{"ArmedNothingWhileLate", {112ms, 109ms, 112ms, 0ms, {}}, 0ms, Cause::None}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
