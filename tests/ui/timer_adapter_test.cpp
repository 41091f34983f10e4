#include "handler_moment.h"
#include "manual_clock.h"
#include "qt_timer_factory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The same scripts run on the manual clock of the engine tests and on the Qt adapter: the Qt
// timers must tick in the same order at the same times, within a few milliseconds.
namespace {

struct Tick {
    std::string name;
    double time;
};

using Log = std::function<void(const char*)>;
// Holds the loop inside a handler for so many milliseconds.
using Hold = std::function<void(int)>;

// What one tick shows and the tick that ends it, which must come the whole interval later less
// a millisecond: the last such tick before the first ending one.
struct Shown {
    const char* shows;
    const char* ends;
    double interval;
};

struct Script {
    const char* name;
    std::int64_t duration;
    // Builds the timers on the factory; ticks are logged through the log function.
    std::function<std::vector<std::unique_ptr<Timer>>(TimerFactory&, Log, Hold)> build;
    std::optional<Shown> shown = std::nullopt;
};

void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

using Timers = std::vector<std::unique_ptr<Timer>>;

// A one-shot action at a given time, made of the factory's own timers.
std::unique_ptr<Timer> at(TimerFactory& factory, int when, std::function<void()> action) {
    auto self = std::make_shared<Timer*>(nullptr);
    auto timer = factory.createTimer(when, [self, action] {
        (*self)->setEnabled(false);
        action();
    });
    *self = timer.get();
    timer->setEnabled(true);
    return timer;
}

enum class HoldIn { Flash, LightOff };

// A start delay, then a repeating flash that arms a light-off each time; the third light-off
// stops the flashes. The second flash's handler, which arms a light-off, or the second
// light-off's, which arms nothing, holds the loop for the given time.
Timers chain(TimerFactory& f, const Log& log, const Hold& hold, int holdMilliseconds,
             HoldIn holdIn = HoldIn::Flash) {
    auto timers = std::make_shared<std::array<Timer*, 3>>();
    auto flashes = std::make_shared<int>(0);
    auto offs = std::make_shared<int>(0);
    Timers t;
    t.push_back(f.createTimer(60, [timers, log] {
        log("delay");
        (*timers)[1]->setEnabled(true);
        (*timers)[0]->setEnabled(false);
    }));
    t.push_back(f.createTimer(80, [=] {
        log("flash");
        ++*flashes;
        (*timers)[2]->setEnabled(true);
        if (holdIn == HoldIn::Flash && *flashes == 2)
            hold(holdMilliseconds);
    }));
    t.push_back(f.createTimer(30, [=] {
        log("off");
        ++*offs;
        (*timers)[2]->setEnabled(false);
        if (*flashes == 3)
            (*timers)[1]->setEnabled(false);
        if (holdIn == HoldIn::LightOff && *offs == 2)
            hold(holdMilliseconds);
    }));
    for (std::size_t i = 0; i < 3; ++i)
        (*timers)[i] = t[i].get();
    t[0]->setEnabled(true);
    return t;
}

// Only a long timer counts while a one-shot handler, which arms nothing, holds the loop.
Timers longTimer(TimerFactory& f, const Log& log, const Hold& hold, int holdMilliseconds) {
    Timers t;
    t.push_back(f.createTimer(300, [log] { log("time-out"); }));
    t[0]->setEnabled(true);
    t.push_back(at(f, 100, [hold, log, holdMilliseconds] {
        log("held");
        hold(holdMilliseconds);
    }));
    return t;
}

// A chase of four steps 9 ms apart whose last step arms its end 9 ms later, as at the start-up
// pace. A handler that arms nothing holds the loop from the moment a step is due, so that step
// is handled late.
Timers chase(TimerFactory& f, const Log& log, const Hold& hold, int lateStepDue, int late) {
    auto timers = std::make_shared<std::array<Timer*, 2>>();
    auto steps = std::make_shared<int>(0);
    Timers t;
    // Armed before the chase, so it comes first at the step's moment.
    t.push_back(at(f, lateStepDue, [hold, late] { hold(late); }));
    t.push_back(f.createTimer(9, [timers, log, steps] {
        log("step");
        if (++*steps == 4) {
            (*timers)[0]->setEnabled(false);
            (*timers)[1]->setEnabled(true);
        }
    }));
    t.push_back(f.createTimer(9, [timers, log] {
        log("end");
        (*timers)[1]->setEnabled(false);
    }));
    (*timers)[0] = t[1].get();
    (*timers)[1] = t[2].get();
    t[1]->setEnabled(true);
    return t;
}

// Flashes 105 ms apart, each lit for 52, as at the top speed; a handler that arms nothing holds
// the loop from the first flash's moment, so that flash is handled late.
Timers topSpeedFlash(TimerFactory& f, const Log& log, const Hold& hold, int late) {
    auto timers = std::make_shared<std::array<Timer*, 2>>();
    auto flashes = std::make_shared<int>(0);
    Timers t;
    t.push_back(at(f, 105, [hold, late] { hold(late); }));
    t.push_back(f.createTimer(105, [timers, log, flashes] {
        log("flash");
        (*timers)[1]->setEnabled(true);
        if (++*flashes == 2)
            (*timers)[0]->setEnabled(false);
    }));
    t.push_back(f.createTimer(52, [timers, log] {
        log("off");
        (*timers)[1]->setEnabled(false);
    }));
    (*timers)[0] = t[1].get();
    (*timers)[1] = t[2].get();
    t[1]->setEnabled(true);
    return t;
}

const Script scripts[] = {
    {"deadline order and periods", 170,
     [](TimerFactory& f, Log log, Hold) {
         Timers t;
         t.push_back(f.createTimer(40, [log] { log("a"); }));
         t.push_back(f.createTimer(70, [log] { log("b"); }));
         for (auto& timer : t)
             timer->setEnabled(true);
         return t;
     }},
    {"enabling an enabled timer changes nothing", 230,
     [](TimerFactory& f, Log log, Hold) {
         Timers t;
         t.push_back(f.createTimer(100, [log] { log("t"); }));
         t[0]->setEnabled(true);
         Timer* target = t[0].get();
         t.push_back(at(f, 70, [target] { target->setEnabled(true); }));
         return t;
     }},
    {"the same interval set again restarts the count", 300,
     [](TimerFactory& f, Log log, Hold) {
         Timers t;
         t.push_back(f.createTimer(100, [log] { log("t"); }));
         t[0]->setEnabled(true);
         Timer* target = t[0].get();
         t.push_back(at(f, 70, [target] { target->setInterval(100); }));
         return t;
     }},
    {"a shorter interval counts from when it is set", 200,
     [](TimerFactory& f, Log log, Hold) {
         Timers t;
         t.push_back(f.createTimer(100, [log] { log("t"); }));
         t[0]->setEnabled(true);
         Timer* target = t[0].get();
         t.push_back(at(f, 70, [target] { target->setInterval(40); }));
         return t;
     }},
    {"ties go to the timer armed first, not the one made first", 120,
     [](TimerFactory& f, Log log, Hold) {
         Timers t;
         t.push_back(f.createTimer(30, [log] { log("a"); }));
         t.push_back(f.createTimer(30, [log] { log("b"); }));
         Timer* a = t[0].get();
         Timer* b = t[1].get();
         // Inside a handler both count from its moment, so they are due together.
         t.push_back(at(f, 50, [a, b] {
             b->setEnabled(true);
             a->setEnabled(true);
         }));
         return t;
     }},
    {"a chain where each tick enables the next", 400,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 0); }},
    {"a short hold in a handler that arms nothing is caught up on the ideal timeline", 400,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 15, HoldIn::LightOff); }},
    {"a hold for a stall in a handler that arms nothing moves the chain on", 450,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 30, HoldIn::LightOff); }},
    {"a short hold after a flash is lit moves the chain on, so it stays lit in full", 450,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 15); }},
    {"a 30 ms hold inside a handler moves the chain on", 450,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 30); }},
    {"a 45 ms hold inside a handler moves the chain on", 450,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 45); }},
    {"a handler that holds the loop moves the whole chain on", 500,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 60); }},
    {"a short hold while only a long timer counts is caught up on the ideal timeline", 400,
     [](TimerFactory& f, Log log, Hold hold) { return longTimer(f, log, hold, 20); }},
    {"a hold for a stall while only a long timer counts moves it on", 400,
     [](TimerFactory& f, Log log, Hold hold) { return longTimer(f, log, hold, 30); }},
    {"a stall while only a long timer counts moves it on", 500,
     [](TimerFactory& f, Log log, Hold hold) { return longTimer(f, log, hold, 80); }},
    {"the last chase step 12 ms late still shows its square for a whole step", 100,
     [](TimerFactory& f, Log log, Hold hold) { return chase(f, log, hold, 36, 12); },
     Shown{"step", "end", 9}},
    {"the last chase step 20 ms late still shows its square for a whole step", 100,
     [](TimerFactory& f, Log log, Hold hold) { return chase(f, log, hold, 36, 20); },
     Shown{"step", "end", 9}},
    {"a flash 24 ms late at the top speed is still lit for its whole time", 300,
     [](TimerFactory& f, Log log, Hold hold) { return topSpeedFlash(f, log, hold, 24); },
     Shown{"flash", "off", 52}},
};

std::vector<Tick> runManually(const Script& script) {
    ManualClock clock;
    std::vector<Tick> ticks;
    auto timers = script.build(
        clock,
        // The time a handler is called at, as the Qt timers' log has it.
        [&](const char* name) {
            ticks.push_back({name, double(clock.wallTime())});
        },
        [&](int milliseconds) { clock.stall(milliseconds); });
    clock.advance(script.duration);
    return ticks;
}

std::vector<Tick> runOnQt(const Script& script) {
    QtTimerFactory factory;
    std::vector<Tick> ticks;
    QElapsedTimer elapsed;
    elapsed.start();
    auto timers = script.build(
        factory,
        [&](const char* name) {
            ticks.push_back({name, double(elapsed.nsecsElapsed()) / 1e6});
        },
        [](int milliseconds) {
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < milliseconds) {
            }
        });
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(script.duration), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
    return ticks;
}

class TimerAdapter : public testing::TestWithParam<Script> {};

// How long what the shown tick showed stayed before the tick that ends it came.
double shownFor(const std::vector<Tick>& ticks, const Shown& shown) {
    double shownAt = -1;
    for (const Tick& tick : ticks) {
        if (tick.name == shown.ends)
            return shownAt < 0 ? -1 : tick.time - shownAt;
        if (tick.name == shown.shows)
            shownAt = tick.time;
    }
    return -1;
}

TEST_P(TimerAdapter, TicksLikeTheManualClock) {
    constexpr double tolerance = 8;
    const Script& script = GetParam();
    const auto expected = runManually(script);
    const auto actual = runOnQt(script);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "tick " << i;
        EXPECT_NEAR(actual[i].time, expected[i].time, tolerance) << actual[i].name << " tick " << i;
    }
    if (script.shown) {
        EXPECT_GE(shownFor(expected, *script.shown), script.shown->interval - 1)
            << "on the manual clock";
        EXPECT_GE(shownFor(actual, *script.shown), script.shown->interval - 1)
            << "on the Qt timers";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, TimerAdapter, testing::ValuesIn(scripts),
                         [](const testing::TestParamInfo<Script>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// The deadlines the adapter computes, on a clock the test moves by hand: nothing waits.
QtTimer::Clock::time_point handNow;
QtTimer::Clock::time_point readHandNow() {
    return handNow;
}

TEST(TimerAdapterDeadline, CountsFromTheHandlersMomentNotFromWhenTheHandlerGotToIt) {
    using namespace std::chrono_literals;
    handNow = QtTimer::Clock::time_point(100s);
    QtTimerFactory factory(readHandNow);
    auto made = factory.createTimer(100, [] {});
    auto& timer = static_cast<QtTimer&>(*made);
    const auto clicked = handNow;
    {
        const HandlerMoment click(clicked);
        handNow += 7ms; // starting a sound, say
        timer.setEnabled(true);
        EXPECT_EQ(timer.dueAt(), clicked + 100ms);
        timer.setInterval(40);
        EXPECT_EQ(timer.dueAt(), clicked + 40ms);
    }
    // Outside any event, from now.
    timer.setEnabled(false);
    timer.setEnabled(true);
    EXPECT_EQ(timer.dueAt(), handNow + 40ms);
}

} // namespace
