#pragma once

#include <chrono>
#include <functional>

// The clock the sound player's rules run on: the steady clock in the program, a clock set by
// hand in the tests of those rules, which take the time as an argument for that reason.
namespace soundClock {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;
// Where the player reads the time.
using Now = std::function<TimePoint()>;

} // namespace soundClock
