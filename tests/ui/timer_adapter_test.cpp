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
#include <string>
#include <vector>

// The same scripts run on the manual clock of the engine tests and on the Qt adapter: the Qt
// timers must tick in the same order at the same times, within a few milliseconds.
namespace {

struct Tick {
    std::string name;
    std::int64_t time;
};

using Log = std::function<void(const char*)>;
// Holds the loop inside a handler for so many milliseconds.
using Hold = std::function<void(int)>;

struct Script {
    const char* name;
    std::int64_t duration;
    // Builds the timers on the factory; ticks are logged through the log function.
    std::function<std::vector<std::unique_ptr<Timer>>(TimerFactory&, Log, Hold)> build;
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

// A start delay, then a repeating flash that arms a light-off each time; the third light-off
// stops the flashes. The second flash's handler holds the loop for the given time.
Timers chain(TimerFactory& f, const Log& log, const Hold& hold, int holdMilliseconds) {
    auto timers = std::make_shared<std::array<Timer*, 3>>();
    auto flashes = std::make_shared<int>(0);
    Timers t;
    t.push_back(f.createTimer(60, [timers, log] {
        log("delay");
        (*timers)[1]->setEnabled(true);
        (*timers)[0]->setEnabled(false);
    }));
    t.push_back(f.createTimer(80, [timers, log, hold, flashes, holdMilliseconds] {
        log("flash");
        ++*flashes;
        (*timers)[2]->setEnabled(true);
        if (*flashes == 2 && holdMilliseconds > 0)
            hold(holdMilliseconds);
    }));
    t.push_back(f.createTimer(30, [timers, log, flashes] {
        log("off");
        (*timers)[2]->setEnabled(false);
        if (*flashes == 3)
            (*timers)[1]->setEnabled(false);
    }));
    for (std::size_t i = 0; i < 3; ++i)
        (*timers)[i] = t[i].get();
    t[0]->setEnabled(true);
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
    {"a chain where each tick enables the next", 400,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 0); }},
    {"a short hold inside a handler is caught up on the ideal timeline", 400,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 15); }},
    {"a handler that holds the loop moves the whole chain on", 500,
     [](TimerFactory& f, Log log, Hold hold) { return chain(f, log, hold, 60); }},
    {"a stall while only a long timer counts moves it on", 500,
     [](TimerFactory& f, Log log, Hold hold) {
         Timers t;
         t.push_back(f.createTimer(300, [log] { log("time-out"); }));
         t[0]->setEnabled(true);
         t.push_back(at(f, 100, [hold, log] {
             log("held");
             hold(80);
         }));
         return t;
     }},
};

std::vector<Tick> runManually(const Script& script) {
    ManualClock clock;
    std::vector<Tick> ticks;
    auto timers = script.build(
        clock,
        [&](const char* name) {
            ticks.push_back({name, clock.now()});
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
            ticks.push_back({name, elapsed.elapsed()});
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

TEST_P(TimerAdapter, TicksLikeTheManualClock) {
    constexpr std::int64_t tolerance = 8;
    const auto expected = runManually(GetParam());
    const auto actual = runOnQt(GetParam());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "tick " << i;
        EXPECT_NEAR(static_cast<double>(actual[i].time), static_cast<double>(expected[i].time),
                    tolerance)
            << actual[i].name << " tick " << i;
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
