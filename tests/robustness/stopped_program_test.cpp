#include "colour_table.h"
#include "fresh_user.h"
#include "game_process.h"

#include <QElapsedTimer>

#include <atomic>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

// The start-up pace: the first flash 840 ms after Restart (or a completing click), a flash every
// 420 ms, each lit for 105 ms; the turn opens as the last one goes dark, and the time-out comes
// 1040 ms after that.
constexpr qint64 firstFlash = 840;
constexpr qint64 flashEvery = 420;
constexpr qint64 litFor = 105;
constexpr qint64 timeOut = 1040;
// How long the program is stopped each time, and how closely the screen must keep to the
// timeline shifted by it.
constexpr qint64 stopFor = 3000;
constexpr qint64 tolerance = 30;

// The screen as the player sees it, sampled from outside as fast as the X server gives it.
struct Screen {
    qint64 at;
    int lit; // the lit square, or -1
    QImage status;
};

class StoppedProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isValid());
        ASSERT_TRUE(game.start()) << game.error().toStdString();
        clock.start();
        emptyStatus = look().status;
    }

    qint64 now() const { return clock.elapsed(); }

    Screen look() const {
        const QImage shot = game.screenshot();
        int lit = -1;
        for (int square = 0; square < 4; ++square)
            if ((shot.pixel(GameProcess::squareCentres[square]) & 0xffffff) ==
                packed(litColour(square)))
                lit = square;
        return {now(), lit, shot.copy(GameProcess::statusBox)};
    }

    // The first moment the screen shows what is asked, or -1 if it does not within the limit.
    qint64 waitFor(const std::function<bool(const Screen&)>& shows, qint64 limit = 5000) const {
        const qint64 end = now() + limit;
        while (now() < end) {
            const Screen screen = look();
            if (shows(screen))
                return screen.at;
        }
        return -1;
    }

    void sleepUntil(qint64 moment) const {
        while (now() < moment)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Stops the program at the moment given for stopFor; returns how long it was stopped.
    qint64 stopAt(qint64 moment) const {
        sleepUntil(moment);
        const auto pid = static_cast<pid_t>(game.processId());
        const qint64 stopped = now();
        kill(pid, SIGSTOP);
        sleepUntil(stopped + stopFor);
        kill(pid, SIGCONT);
        return now() - stopped;
    }

    // Clicks there and returns when the screen first shows the square lit. xdotool takes a
    // while to return after the click, so the screen is watched meanwhile.
    qint64 clickUntilLit(QPoint at, int square) const {
        std::thread clicker([&] { game.click(at); });
        const qint64 lit = waitFor([&](const Screen& s) { return s.lit == square; });
        clicker.join();
        return lit;
    }
    qint64 press(int square) const {
        return clickUntilLit(GameProcess::squareCentres[square], square);
    }

    FreshUser user;
    GameProcess game{QStringLiteral(KORVELIN_BINARY), user.environment()};
    QElapsedTimer clock;
    QImage emptyStatus;
};

// Stopped for three seconds before the first flash, while it is lit, in the dark gap between two
// flashes, in the turn after a right click and just before the time-out, the game shows each
// thing as long after the stop as it would have shown it after the stop's start.
TEST_F(StoppedProgram, KeepsItsTimelineShiftedByEachStop) {
    // The opening chase lights the top square one chase step (9 ms) after Restart.
    const qint64 chased = clickUntilLit(GameProcess::restartButton, 0);
    ASSERT_GE(chased, 0) << "Restart started no chase";
    const qint64 restarted = chased - 9;
    ASSERT_GE(waitFor([](const Screen& s) { return s.lit < 0; }), 0);

    // Before the first flash: the start delay is running.
    const qint64 stopped1 = stopAt(restarted + 400);
    const qint64 flash1 = waitFor([](const Screen& s) { return s.lit >= 0; });
    ASSERT_GE(flash1, 0) << "no flash after the stop";
    EXPECT_NEAR(flash1, restarted + firstFlash + stopped1, tolerance) << "first flash";
    const int first = look().lit;

    // While it is lit: it stays lit for its whole time after the stop, then the turn opens.
    const qint64 stopped2 = stopAt(flash1 + 50);
    const qint64 dark1 = waitFor([](const Screen& s) { return s.lit < 0; });
    EXPECT_NEAR(dark1, flash1 + litFor + stopped2, tolerance) << "light-off of the first flash";
    const qint64 turn1 = waitFor([&](const Screen& s) { return s.status != emptyStatus; });
    EXPECT_NEAR(turn1, dark1, tolerance) << "the turn opens with the light-off";
    const QImage yourGo = look().status;

    // The right reply; level 2 starts from the press.
    sleepUntil(turn1 + 100);
    const qint64 pressed1 = press(first);
    ASSERT_GE(pressed1, 0);
    const qint64 flashA =
        waitFor([&](const Screen& s) { return s.lit >= 0 && s.at > pressed1 + litFor + 100; });
    ASSERT_GE(flashA, 0) << "level 2 did not start";
    EXPECT_NEAR(flashA, pressed1 + firstFlash, tolerance) << "first flash of level 2";
    const int a = look().lit;

    // In the dark gap between the two flashes of level 2.
    const qint64 stopped3 = stopAt(flashA + 250);
    const qint64 flashB =
        waitFor([&](const Screen& s) { return s.lit >= 0 && s.at > flashA + litFor + 50; });
    ASSERT_GE(flashB, 0) << "no second flash after the stop";
    EXPECT_NEAR(flashB, flashA + flashEvery + stopped3, tolerance) << "second flash of level 2";
    const int b = look().lit;
    const qint64 turn2 = waitFor([&](const Screen& s) { return s.status == yourGo; });
    ASSERT_GE(turn2, 0);

    // In the turn, after a right click: the time-out counts on from where it stood, so the
    // second click, well inside it after the stop, is accepted and starts level 3.
    sleepUntil(turn2 + 100);
    const qint64 pressedA = press(a);
    ASSERT_GE(pressedA, 0);
    const qint64 resumed4 = pressedA + 300 + stopAt(pressedA + 300);
    sleepUntil(resumed4 + 200);
    EXPECT_EQ(look().status, yourGo) << "the stop was charged to the player";
    const qint64 pressedB = press(b);
    ASSERT_GE(pressedB, 0);
    const qint64 flash3 =
        waitFor([&](const Screen& s) { return s.lit >= 0 && s.at > pressedB + litFor + 100; });
    EXPECT_NEAR(flash3, pressedB + firstFlash, tolerance) << "first flash of level 3";

    // Just before the time-out.
    const qint64 turn3 = waitFor([&](const Screen& s) { return s.status == yourGo; });
    ASSERT_GE(turn3, 0) << "the turn of level 3 did not open";
    const qint64 stopped5 = stopAt(turn3 + timeOut - 40);
    const qint64 slow = waitFor([&](const Screen& s) { return s.status != yourGo; });
    EXPECT_NEAR(slow, turn3 + timeOut + stopped5, tolerance) << "the time-out";
    EXPECT_NE(look().status, emptyStatus) << "the time-out wrote no score";
}

// The program stopped again and again for a moment, as a loaded machine or a debugger might.
struct Storm {
    const char* name;
    int speed;
    qint64 stop;
    qint64 every;
};

void PrintTo(const Storm& storm, std::ostream* out) {
    *out << storm.name;
}

// A square lit on the screen, and for how long.
struct Lit {
    int square;
    qint64 at;
    qint64 lasted;
};

class StormedProgram : public StoppedProgram, public testing::WithParamInterface<Storm> {
protected:
    // The speed typed into the speed box as a player would, the keys handed back to the board.
    void typeSpeed(int speed) const {
        game.click(speedBox);
        game.pressKeys(game.window(), QStringLiteral("ctrl+a"));
        for (const QChar digit : QString::number(speed))
            game.pressKeys(game.window(), QString(digit));
        game.pressKeys(game.window(), QStringLiteral("Return"));
    }

    // Every square lit from now until the screen shows the turn, each for how long; empty if the
    // turn does not come within the limit.
    std::vector<Lit> flashesUntilTurn(qint64 limit) const {
        std::vector<Lit> seen;
        const qint64 end = now() + limit;
        int shown = -1;
        while (now() < end) {
            const Screen screen = look();
            if (screen.lit != shown) {
                if (shown >= 0)
                    seen.back().lasted = screen.at - seen.back().at;
                if (screen.lit >= 0)
                    seen.push_back({screen.lit, screen.at, -1});
                shown = screen.lit;
            }
            // Until the first turn is seen, any text in the status is it.
            if (shown < 0 &&
                (yourGo.isNull() ? screen.status != emptyStatus : screen.status == yourGo))
                return seen;
        }
        return {};
    }

    void startStorm(const Storm& storm) {
        const auto pid = static_cast<pid_t>(game.processId());
        stormer = std::thread([this, storm, pid] {
            while (storming) {
                const qint64 stopped = now();
                kill(pid, SIGSTOP);
                sleepUntil(stopped + storm.stop);
                kill(pid, SIGCONT);
                sleepUntil(stopped + storm.every);
            }
        });
    }

    void endStorm() {
        storming = false;
        if (stormer.joinable())
            stormer.join();
    }

    void TearDown() override { endStorm(); }

    static constexpr QPoint speedBox{388, 25};
    QImage yourGo;
    std::atomic<bool> storming{true};
    std::thread stormer;
};

// Stops slow the game and never wedge it: levels 1 to 4 are played at the speed, then the program
// is stopped again and again from the last right click of level 4 on, and level 5 is flashed in
// full, each flash lit for its whole time (stops lengthen it on the screen), and its turn opens.
TEST_P(StormedProgram, ReachesTheTurnOfLevel5WithEveryFlashLitInFull) {
    const Storm& storm = GetParam();
    const qint64 lit = storm.speed == 20 ? 52 : litFor;
    if (storm.speed != 5)
        typeSpeed(storm.speed);
    std::thread clicker([this] { game.click(GameProcess::restartButton); });
    std::vector<int> sequence;
    for (int level = 1; level <= 5; ++level) {
        if (level == 5)
            startStorm(storm);
        std::vector<Lit> flashes = flashesUntilTurn(level == 5 ? 40000 : 5000);
        if (level == 1) {
            clicker.join();
            // The opening chase lit the squares one short step each before the flash.
            if (!flashes.empty())
                flashes.erase(flashes.begin(), flashes.end() - 1);
        }
        ASSERT_EQ(flashes.size(), std::size_t(level))
            << "level " << level << " under " << storm.name;
        for (const Lit& flash : flashes)
            EXPECT_GE(flash.lasted, lit - tolerance)
                << "level " << level << ", square " << flash.square << " lit at " << flash.at;
        if (level == 1) {
            if (storm.speed != 5) {
                ASSERT_LT(flashes[0].lasted, litFor - tolerance) << "the speed was not taken";
            }
            yourGo = look().status;
        }
        if (level == 5)
            break;
        sequence.push_back(flashes.back().square);
        // Each press once the one before has gone dark, so that one square at a time is lit.
        for (const int square : sequence) {
            ASSERT_GE(press(square), 0) << "level " << level;
            ASSERT_GE(waitFor([](const Screen& s) { return s.lit < 0; }), 0);
        }
    }
    endStorm();
}

INSTANTIATE_TEST_SUITE_P(Storms, StormedProgram,
                         testing::Values(Storm{"Stop26In36AtSpeed5", 5, 26, 36},
                                         Storm{"Stop24In26AtSpeed5", 5, 24, 26},
                                         Storm{"Stop30In35AtSpeed5", 5, 30, 35},
                                         Storm{"Stop26In36AtSpeed20", 20, 26, 36},
                                         Storm{"Stop24In26AtSpeed20", 20, 24, 26},
                                         Storm{"Stop30In35AtSpeed20", 20, 30, 35}),
                         [](const testing::TestParamInfo<Storm>& info) { return info.param.name; });

} // namespace
