#pragma once

#include <chrono>
#include <optional>

// How the game's timers carry on when the loop that delivers their ticks is held up: the process
// stopped, the machine starved, a slow call inside a handler. This is the one statement of the
// rule; the Qt timers' schedule and the engine tests' manual clock both follow it through shift(),
// called each time the loop looks at its timers: when it wakes, and again as each handler returns.
//
// Had it been running, the loop would have looked again at the next due moment, but no earlier
// than it last ran and no later than the longest it let itself sleep after that: a heartbeat
// while it waits, nothing straight after a handler, which it follows at once. From that moment to
// the one it looked at, it was away. Away for stallMilliseconds or more, every enabled timer moves
// later by the time away, all together: the game's time stands still while the loop is away and
// runs while it runs, so stops slow the game but never wedge it. A wait that a stop cut short
// counts as running, so up to a heartbeat of a stop may pass as the game's time.
//
// Away for less is the ordinary lateness of a busy machine, and the timeline keeps to its ideal
// moments: a tick is handled as at the moment it was due, and a timer its handler arms counts
// from there. Unless that would cut short what the handler showed, which reaches the screen only
// as the handler returns: when a handler that armed a timer returns more than
// lateMilliseconds after its tick was due, every enabled timer moves later by that lateness, so
// the armed one counts its whole interval from the moment what it ends was shown.
class StallRule {
public:
    using Duration = std::chrono::nanoseconds;

    // Far above the lateness of a tick on a busy machine, well below the shortest time a flash is
    // lit (52 ms at the top speed).
    static constexpr int stallMilliseconds = 25;
    // The timers' own lateness as they come and their handlers run: the wake within a
    // millisecond, the handler's work (starting a sound) within another.
    static constexpr int lateMilliseconds = 2;

    // Moments on any one clock, as durations since its epoch.
    struct Look {
        Duration woke;  // when the loop looked at its timers
        Duration due;   // the earliest due moment of an enabled timer
        Duration alive; // the last moment the loop was known to run
        Duration slept; // the longest it let itself sleep after that
        // Straight after a handler that armed a timer: the moment that handler was handled at.
        std::optional<Duration> armedFrom;
    };

    enum class Cause { None, Away, LateHandler };
    struct Shift {
        Duration by{};
        Cause cause = Cause::None;
    };

    // How far every enabled timer's due moment moves later, and why; by zero when it stays.
    static Shift shift(const Look& look);
};
