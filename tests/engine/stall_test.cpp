#include "game_rig.h"
#include "scripted_random.h"
#include "stall_rule.h"

#include <gtest/gtest.h>

#include <functional>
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

} // namespace
