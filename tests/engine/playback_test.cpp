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

// The opening chase and the player's presses light the squares as a flash does; only the
// playback's flashes are told as flashes, each at the moment it is shown.
TEST(Playback, TellsEachFlashOfThePlaybackAndNoOtherLighting) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{2, 0, 0, 3, 1})};
    using Flash = RecordingEvents::Flash;
    std::vector<Flash> expected;
    auto playback = [&](std::int64_t started, int flashes) {
        for (int k = 1; k <= flashes; ++k)
            expected.push_back({started + 420 + 420 * k, rig.game.sequence()[k]});
    };
    rig.game.Command1_Click();
    playback(0, 1);
    for (int level = 1; level <= 3; ++level) {
        rig.replyCorrectly();
        playback(rig.clock.now(), level + 1);
    }
    // A restart after two flashes of level 4: its last two are never shown.
    rig.clock.advance(420 + 2 * 420 + 50);
    expected.resize(expected.size() - 2);
    const std::int64_t restart = rig.clock.now();
    rig.game.Command1_Click();
    playback(restart, 1);
    ASSERT_NE(rig.runToTurn(), -1);
    rig.game.shape1_Click((rig.game.sequence()[1] + 1) % 4);
    rig.clock.advance(5000);

    EXPECT_EQ(rig.events.flashes, expected);
    EXPECT_EQ(rig.view.lightings().size(), expected.size() + 2 * 4 + (1 + 2 + 3) + 1)
        << "two chases, the right presses and the wrong one lit squares too";
}

} // namespace
