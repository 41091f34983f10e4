#include "game_rig.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

namespace {

using Lighting = FakeBoardView::Lighting;

TEST(Playback, LevelOneShowsOneFlashThenOpensTheTurn) {
    GameRig rig;
    rig.game.Command1_Click();
    EXPECT_EQ(rig.runToTurn(), 945);
    EXPECT_EQ(rig.view.lightings(100), (std::vector<Lighting>{{840, rig.game.sequence()[1]}}));
    EXPECT_EQ(rig.view.statusTimes("Your go..."), (std::vector<std::int64_t>{945}));
    EXPECT_TRUE(rig.view.allDim());
    ASSERT_EQ(rig.sound.plays.size(), 1u);
    EXPECT_EQ(rig.sound.plays[0].time, 840);
    EXPECT_EQ(rig.sound.plays[0].file, rigBuzzFile);
    EXPECT_TRUE(rig.game.Timer6().isEnabled());
    EXPECT_FALSE(rig.game.Timer1().isEnabled());
}

TEST(Playback, EachLevelShowsItsFlashesOnTheIntervalTimeline) {
    // A square that comes twice in a row is darkened between its two flashes.
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{3, 3, 1, 0})};
    rig.game.Command1_Click();
    rig.replyCorrectly();
    rig.replyCorrectly();
    rig.replyCorrectly();
    const std::int64_t started = rig.clock.now(); // the click that completed level 3
    const std::int64_t opened = rig.runToTurn();
    EXPECT_EQ(opened, started + 420 + 4 * 420 + 105);

    const std::vector<Lighting> expected{
        {started + 840, 3}, {started + 1260, 3}, {started + 1680, 1}, {started + 2100, 0}};
    EXPECT_EQ(rig.view.lightings(started + 1), expected);
    for (const Lighting& flash : expected) {
        bool darkened = false;
        for (const auto& change : rig.view.changes)
            darkened |= change.kind == FakeBoardView::Change::Square &&
                        change.time == flash.time + 105 && change.square == flash.square;
        EXPECT_TRUE(darkened) << "flash at " << flash.time;
    }
    EXPECT_EQ(rig.sound.plays.back().time, started + 2100);
}

// The light-off that ends the level's playback opens the turn first and darkens the squares
// after it; a light-off within the playback only darkens them.
TEST(Playback, TheLastLightOffOpensTheTurnThenDarkensTheSquares) {
    GameRig rig;
    rig.game.Command1_Click();
    rig.replyCorrectly();
    const std::int64_t opened = rig.runToTurn();
    using Kind = FakeBoardView::Change::Kind;
    auto kindsAt = [&](std::int64_t time) {
        std::vector<Kind> kinds;
        for (const auto& change : rig.view.changes)
            if (change.time == time)
                kinds.push_back(change.kind);
        return kinds;
    };
    EXPECT_EQ(kindsAt(opened), (std::vector<Kind>{Kind::Status, Kind::PointerKind, Kind::Square,
                                                  Kind::Square, Kind::Square, Kind::Square}));
    EXPECT_EQ(kindsAt(opened - 420),
              (std::vector<Kind>{Kind::Square, Kind::Square, Kind::Square, Kind::Square}));
}

TEST(Playback, BusyPointerDuringTheFlashesNormalAtTheTurn) {
    GameRig rig;
    rig.game.Command1_Click();
    rig.replyCorrectly();
    const std::int64_t started = rig.clock.now();
    rig.runToTurn();
    std::vector<std::pair<std::int64_t, Pointer>> pointers;
    for (const auto& change : rig.view.changes)
        if (change.kind == FakeBoardView::Change::PointerKind && change.time > started)
            pointers.emplace_back(change.time, change.pointer);
    // The second flash finds the pointer busy already and leaves it.
    EXPECT_EQ(pointers, (std::vector<std::pair<std::int64_t, Pointer>>{
                            {started + 840, Pointer::Busy}, {started + 1365, Pointer::Normal}}));
}

TEST(Playback, ChangingTheSpeedMidPlaybackRetimesTheRestWithoutRepeats) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{0, 1, 2, 3})};
    rig.game.Command1_Click();
    rig.replyCorrectly();
    rig.replyCorrectly();
    const std::int64_t started = rig.clock.now();
    rig.clock.advance(840 + 20); // first flash of level 3 shown and still lit
    rig.view.type("20");
    const std::int64_t typed = rig.clock.now();
    const std::int64_t opened = rig.runToTurn();
    EXPECT_EQ(rig.view.lightings(started + 1),
              (std::vector<Lighting>{{started + 840, 0}, {typed + 105, 1}, {typed + 210, 2}}));
    EXPECT_EQ(opened, typed + 210 + 52);
}

} // namespace
