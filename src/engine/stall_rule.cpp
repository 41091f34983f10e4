/*
 * Weighs the time the loop was away against the lateness of a handler that armed a timer, and
 * returns the larger as the shift, never their sum.
 */
#include "stall_rule.h"

#include <algorithm>

namespace {

using Duration = StallRule::Duration;

constexpr Duration stall = std::chrono::milliseconds(StallRule::stallMilliseconds);
constexpr Duration late = std::chrono::milliseconds(StallRule::lateMilliseconds);

} // namespace

StallRule::Shift StallRule::shift(const Look& look) {
    // With due 120, alive 100 and slept 50, the look was expected at 120; waking at 150 gives 30
    // away.
    const Duration expected = std::clamp(look.due, look.alive, look.alive + look.slept);
    const Duration away = look.woke - expected;
    Shift result;
    if (away >= stall)
        result = {away, Cause::Away};
    if (look.armedFrom) {
        const Duration lateness = look.woke - *look.armedFrom;
        if (lateness > late && lateness > result.by)
            result = {lateness, Cause::LateHandler};
    }
    return result;
}
