#include "fake_board_view.h"
#include "game.h"
#include "game_rig.h"
#include "manual_clock.h"
#include "random_source.h"
#include "recording_events.h"
#include "recording_sound.h"
#include "scripted_random.h"
#include "stall_rule.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A game at the start-up pace, Restart at 0: level 1 flashes at 840 and opens the turn at 945;
// a right click at 1000 starts level 2, flashed at 1840 and 2260, the turn at 2365; right clicks
// at 2400 (its light-off at 2505) and 2600 start level 3, flashed at 3440, 3860 and 4280, the
// turn at 4385; nobody answers and the time-out comes at 5425.
struct Action {
    std::int64_t at;
    std::function<void(Game&)> act;
};

const std::vector<Action> player{
    {0, [](Game& g) { g.Command1_Click(); }},
    {1000, [](Game& g) { g.shape1_Click(g.sequence()[1]); }},
    {2400, [](Game& g) { g.shape1_Click(g.sequence()[1]); }},
    {2600, [](Game& g) { g.shape1_Click(g.sequence()[2]); }},
};
constexpr std::int64_t end = 6000;

struct Seen {
    std::int64_t time;
    std::string what;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.time << " " << seen.what;
}

struct Stall {
    const char* name;
    std::int64_t at;
    std::int64_t length;
};

void PrintTo(const Stall& stall, std::ostream* out) {
    *out << stall.name;
}

// Everything the player sees and hears, in order. The player acts on what the board shows, so
// after a stall every action comes that much later too.
std::vector<Seen> play(const Stall* stall) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{1, 3, 0, 2})};
    const std::int64_t shift =
        stall && stall->length >= StallRule::stallMilliseconds ? stall->length : 0;
    auto moveTo = [&](std::int64_t time) { rig.clock.advance(time - rig.clock.now()); };
    bool stalled = false;
    auto stallIfDue = [&](std::int64_t next) {
        if (stall && !stalled && stall->at < next) {
            moveTo(stall->at);
            rig.clock.stall(stall->length);
            stalled = true;
        }
    };
    for (const Action& action : player) {
        stallIfDue(action.at);
        moveTo(action.at + (stalled ? shift : 0));
        action.act(rig.game);
    }
    stallIfDue(end);
    moveTo(end + shift);

    std::vector<Seen> seen;
    for (const auto& change : rig.view.changes) {
        std::string what;
        switch (change.kind) {
        case FakeBoardView::Change::Square:
            what = "square " + std::to_string(change.square) +
                   (change.colour == litColour(change.square) ? " lit" : " dim");
            break;
        case FakeBoardView::Change::Status:
            what = "status " + change.text;
            break;
        case FakeBoardView::Change::Rating:
            what = "rating " + change.text;
            break;
        case FakeBoardView::Change::PointerKind:
            what = change.pointer == Pointer::Busy ? "busy" : "normal";
            break;
        }
        seen.push_back({change.time, what});
    }
    for (const auto& play : rig.sound.plays)
        seen.push_back({play.time, "sound " + play.file});
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Seen& a, const Seen& b) { return a.time < b.time; });
    return seen;
}

class StalledGame : public testing::TestWithParam<Stall> {};

// A stall changes nothing but the wall-clock time: what came after it comes as long after it as
// it would have come after its start, and a short one is not noticed at all.
TEST_P(StalledGame, GoesOnAsIfTheStallHadNotHappened) {
    const Stall& stall = GetParam();
    std::vector<Seen> expected = play(nullptr);
    ASSERT_EQ(expected.back().what,
              "status Too slow!!  You scored 2. Try again to repeat the sequence.");
    if (stall.length >= StallRule::stallMilliseconds)
        for (Seen& seen : expected)
            if (seen.time > stall.at)
                seen.time += stall.length;
    EXPECT_EQ(play(&stall), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledGame,
    testing::Values(Stall{"DuringTheChase", 20, 3000}, Stall{"BeforeTheFirstFlash", 500, 3000},
                    Stall{"WhileAFlashIsLit", 1900, 3000}, Stall{"InTheDarkGap", 2100, 3000},
                    Stall{"AsTheLastLightOffIsDue", 2364, 3000},
                    Stall{"MidTurnAfterARightClick", 2450, 3000},
                    Stall{"JustBeforeTheTimeOut", 5420, 3000},
                    Stall{"AtTheStallMoment", 1900, StallRule::stallMilliseconds},
                    Stall{"ShortWhileAFlashIsLit", 1900, StallRule::stallMilliseconds - 1},
                    Stall{"ShortJustBeforeTheTimeOut", 5420, 20}),
    [](const testing::TestParamInfo<Stall>& info) { return info.param.name; });

// A game whose board and sound log the time on the wall, when what a handler shows reaches the
// screen: a tick handled late shows its square late.
struct WallRig {
    explicit WallRig(const std::string& speed) {
        game.setStartupIntervals();
        game.prepare(1);
        view.onSpeedChanged = [this] { game.speed_Change(); };
        if (speed != "5")
            view.type(speed);
    }

    // How long each square lit from the given time on stayed lit, with the time it lit.
    std::vector<std::pair<FakeBoardView::Lighting, std::int64_t>> litTimes(std::int64_t from = 0) {
        std::vector<std::pair<FakeBoardView::Lighting, std::int64_t>> found;
        const auto& changes = view.changes;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const auto& lit = changes[i];
            if (lit.kind != FakeBoardView::Change::Square || lit.time < from ||
                lit.colour != litColour(lit.square))
                continue;
            for (std::size_t j = i + 1; j < changes.size(); ++j)
                if (changes[j].kind == FakeBoardView::Change::Square &&
                    changes[j].square == lit.square) {
                    if (changes[j].colour != lit.colour)
                        found.push_back({{lit.time, lit.square}, changes[j].time - lit.time});
                    break;
                }
        }
        return found;
    }

    ManualClock clock;
    FakeBoardView view{[this] { return clock.wallTime(); }};
    RecordingSound sound{[this] { return clock.wallTime(); }};
    RecordingEvents events{[this] { return clock.wallTime(); }};
    MersenneRandom random;
    Game game{view, events, sound, clock, random, rigDirectory};
};

// A tick handled late, but by less than a stall: another handler holds the loop from the tick's
// moment on, as a stopped process or a slow call would. What the late tick shows is shown for its
// whole interval all the same: the timer its handler arms counts from when it was shown.
struct LateTick {
    const char* name;
    const char* speed;
    // When the tick is due, after Restart at 0, and how late it is handled.
    std::int64_t due;
    std::int64_t late;
    // The interval of what it shows.
    std::int64_t shows;
};

void PrintTo(const LateTick& late, std::ostream* out) {
    *out << late.name;
}

class LateTickInAGame : public testing::TestWithParam<LateTick> {};

TEST_P(LateTickInAGame, ShowsWhatItShowsForItsWholeInterval) {
    const LateTick& late = GetParam();
    WallRig rig(late.speed);
    // Armed before the late tick's timer, so it comes first at the same moment.
    std::unique_ptr<Timer> holder;
    holder = rig.clock.createTimer(static_cast<int>(late.due), [&] {
        holder->setEnabled(false);
        rig.clock.stall(late.late);
    });
    holder->setEnabled(true);
    rig.game.Command1_Click();
    ASSERT_TRUE(rig.clock.runUntil([&] { return rig.game.inputOpen(); }, 5000))
        << "the turn did not open";

    const auto lit = rig.litTimes(late.due);
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.front().first.time, late.due + late.late) << "not shown when it was handled";
    EXPECT_GE(lit.front().second, late.shows - 1) << "square " << lit.front().first.square;
}

// At the start-up pace the chase steps every 9 ms from Restart and its end comes 9 ms after the
// last step, at 36; at speed 20 the first flash comes at 157 and is lit for 52 ms.
INSTANTIATE_TEST_SUITE_P(LateTicks, LateTickInAGame,
                         testing::Values(LateTick{"LastChaseStep12MsLate", "5", 36, 12, 9},
                                         LateTick{"LastChaseStep20MsLate", "5", 36, 20, 9},
                                         LateTick{"MiddleChaseStep5MsLate", "5", 18, 5, 9},
                                         LateTick{"Flash24MsLateAtTopSpeed", "20", 157, 24, 52}),
                         [](const testing::TestParamInfo<LateTick>& info) {
                             return info.param.name;
                         });

// The process stopped again and again for a moment, as a loaded machine or a debugger might.
struct Storm {
    const char* name;
    const char* speed;
    std::int64_t stop;
    std::int64_t every;
};

void PrintTo(const Storm& storm, std::ostream* out) {
    *out << storm.name;
}

class StormedGame : public testing::TestWithParam<Storm> {};

// The game's time runs while the loop runs, so stops slow the game and never wedge it: a player
// who repeats every sequence at once reaches the turn of level 5, and every flash and press is
// lit for its whole time.
TEST_P(StormedGame, ReachesTheTurnOfLevel5WithEveryFlashLitInFull) {
    const Storm& storm = GetParam();
    WallRig rig(storm.speed);
    rig.game.Command1_Click();
    constexpr std::int64_t limit = 600'000;
    while (!(rig.game.level() == 5 && rig.game.inputOpen()) && rig.clock.wallTime() < limit) {
        rig.clock.stall(storm.stop);
        rig.clock.advance(storm.every - storm.stop);
        if (rig.game.inputOpen() && rig.game.level() < 5)
            for (int k = 1; k <= rig.game.level(); ++k)
                rig.game.shape1_Click(rig.game.sequence()[k]);
    }
    ASSERT_EQ(rig.game.level(), 5);
    ASSERT_TRUE(rig.game.inputOpen()) << "no turn of level 5 in " << limit << " ms";

    const int litFor = rig.game.Timer2().interval();
    const auto lit = rig.litTimes();
    // The opening chase lights the four squares one step each.
    ASSERT_GT(lit.size(), 4U);
    for (std::size_t i = 4; i < lit.size(); ++i)
        EXPECT_GE(lit[i].second, litFor)
            << "square " << lit[i].first.square << " lit at " << lit[i].first.time;
}

INSTANTIATE_TEST_SUITE_P(Storms, StormedGame,
                         testing::Values(Storm{"Stop26In36AtSpeed5", "5", 26, 36},
                                         Storm{"Stop24In26AtSpeed5", "5", 24, 26},
                                         Storm{"Stop30In35AtSpeed5", "5", 30, 35},
                                         Storm{"Stop26In36AtSpeed20", "20", 26, 36},
                                         Storm{"Stop24In26AtSpeed20", "20", 24, 26},
                                         Storm{"Stop30In35AtSpeed20", "20", 30, 35}),
                         [](const testing::TestParamInfo<Storm>& info) { return info.param.name; });

} // namespace
