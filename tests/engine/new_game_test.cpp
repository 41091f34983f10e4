/*
 * Checks what a restart sets up and what it takes over from a game already under way.
 * Command1_Click draws a sequence, clears the labels and starts two timers side by side: the short
 * chase across the four squares and the longer start delay that leads to the first flash. The
 * tests restart at different moments, before, during and after these, and read the times of the
 * lightings recorded by the view.
 */
#include "game_rig.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

namespace {

using Lighting = FakeBoardView::Lighting;

// The squares' colours as the player sees them, dim and lit, written out once more here so that
// a slip in the engine's table cannot go unseen.
TEST(NewGame, StartUpFillsTheColourTableRowByRow) {
    GameRig rig;
    const ColourTable expected{{
        {{{128, 0, 0}, {255, 0, 0}}},
        {{{0, 0, 128}, {0, 0, 255}}},
        {{{128, 128, 0}, {255, 255, 0}}},
        {{{0, 128, 0}, {0, 255, 0}}},
    }};
    EXPECT_EQ(rig.game.colours(), expected);
    EXPECT_TRUE(rig.view.allDim());
}

TEST(NewGame, NothingHappensBeforeTheFirstRestart) {
    GameRig rig;
    for (int square = 0; square < 4; ++square)
        rig.game.shape1_Click(square);
    // A minute passes so that any timer left running at start-up would show itself.
    rig.clock.advance(60'000);
    EXPECT_TRUE(rig.view.changes.empty());
    EXPECT_TRUE(rig.sound.plays.empty());
    EXPECT_TRUE(rig.view.allDim());
    EXPECT_EQ(rig.view.pointerShown, Pointer::Normal);
    EXPECT_EQ(rig.game.level(), 0);
    EXPECT_FALSE(rig.game.inputOpen());
}

TEST(NewGame, SetsUpLevelOneAndChoosesTheBuzz) {
    GameRig rig;
    // Old texts are planted in both labels so that clearing them can be seen.
    rig.view.status = "old";
    rig.view.rating = "old";
    rig.game.Command1_Click();
    EXPECT_EQ(rig.game.level(), 1);
    EXPECT_EQ(rig.game.flashCount(), 0);
    EXPECT_FALSE(rig.game.inputOpen());
    // The start delay and the chase run from the press, while the reply time-out waits for the
    // turn to open.
    EXPECT_TRUE(rig.game.Timer3().isEnabled());
    EXPECT_TRUE(rig.game.Timer4().isEnabled());
    EXPECT_FALSE(rig.game.Timer6().isEnabled());
    EXPECT_EQ(rig.view.status, "");
    EXPECT_EQ(rig.view.rating, "");
    EXPECT_EQ(rig.sound.file, rigBuzzFile);
    EXPECT_TRUE(rig.sound.plays.empty());
    for (int slot = 1; slot <= 50; ++slot) {
        EXPECT_GE(rig.game.sequence()[slot], 0);
        EXPECT_LE(rig.game.sequence()[slot], 3);
    }
}

TEST(NewGame, ChaseLightsEachSquareInTurnThenDarkensTheLast) {
    GameRig rig;
    rig.game.Command1_Click();
    rig.clock.advance(60); // the chase steps every 9 ms at the start-up speed
    EXPECT_EQ(rig.view.lightings(), (std::vector<Lighting>{{9, 0}, {18, 1}, {27, 2}, {36, 3}}));
    EXPECT_TRUE(rig.view.allDim());
    EXPECT_FALSE(rig.game.Timer4().isEnabled());
    EXPECT_FALSE(rig.game.Timer5().isEnabled());
    // The fifth step, at 5 * 9 = 45 ms, lights nothing and only darkens square 3.
    const auto last = rig.view.changes.back();
    EXPECT_EQ(last.time, 45);
    EXPECT_EQ(last.square, 3);
}

// Restart only enables the chase and the start delay: while they still count from the first
// press, the new game goes on from that count, with the chase back at square 0.
TEST(NewGame, SecondRestartTakesTheRunningChaseAndDelayFromSquareZeroWithANewSequence) {
    GameRig rig;
    rig.game.Command1_Click();
    const auto first = rig.game.sequence();
    rig.clock.advance(20);
    rig.game.Command1_Click();
    EXPECT_NE(rig.game.sequence(), first);
    rig.clock.advance(40);
    // The first chase had stepped at 9 and 18. The restart at 20 keeps that rhythm, so the next
    // step still comes at 27 but lights square 0 again.
    EXPECT_EQ(rig.view.lightings(20), (std::vector<Lighting>{{27, 0}, {36, 1}, {45, 2}, {54, 3}}));
}

TEST(NewGame, SecondRestartDuringTheStartDelayKeepsTheFirstFlashWhereItWas) {
    GameRig rig;
    rig.game.Command1_Click();
    rig.clock.advance(300);
    rig.game.Command1_Click();
    rig.clock.advance(1000);
    const auto flashes = rig.view.lightings(400); // past the second chase
    ASSERT_FALSE(flashes.empty());
    // The delay still counts from the first press: 420 + 420 = 840. Counting from the restart at
    // 300 would give 1140.
    EXPECT_EQ(flashes[0], (Lighting{840, rig.game.sequence()[1]}));
}

TEST(NewGame, RestartDuringPlaybackShowsOnlyTheNewSequence) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{1, 2, 3, 0, 3, 3, 2})};
    rig.game.Command1_Click();
    rig.replyCorrectly();
    rig.replyCorrectly();
    // The first flash came at 840 and is still lit at 890; the second would come at 1260.
    rig.clock.advance(420 + 420 + 50); // second flash of level 3 is due next
    const std::int64_t restart = rig.clock.now();
    rig.game.Command1_Click();
    const std::int64_t opened = rig.runToTurn();
    EXPECT_EQ(opened, restart + 420 + 420 + 105);
    // The chase is over 45 ms after the restart, so a cut at 100 leaves only playback flashes.
    const auto flashes = rig.view.lightings(restart + 100);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0], (Lighting{restart + 840, rig.game.sequence()[1]}));
    // Waiting well past the old game's remaining flash times shows that none of them survived the
    // restart.
    rig.clock.advance(5000);
    EXPECT_EQ(rig.view.lightings(restart + 100).size(), 1u);
}

TEST(NewGame, AfterALostGameEverySquareIsDarkAgainAndTheLabelsClear) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{2, 2, 2})};
    rig.game.Command1_Click();
    rig.runToTurn();
    // The scripted sequence holds only square 2, so square 0 is a wrong reply and stays lit.
    rig.game.shape1_Click(0);
    rig.clock.advance(1000);
    EXPECT_FALSE(rig.view.allDim());
    EXPECT_NE(rig.view.status, "");
    rig.game.Command1_Click();
    // The clock has not moved since the restart, so the squares are darkened by the press itself
    // and not by a timer.
    EXPECT_TRUE(rig.view.allDim());
    EXPECT_EQ(rig.view.status, "");
    EXPECT_EQ(rig.sound.file, rigBuzzFile);
}

} // namespace
