/*
 * Plays a whole fifty-level game through the rig, leaves the finished board alone for ten minutes
 * of clock time, then restarts it. Each pass of the level loop ends at the click that completes
 * the level, so the next pass covers that level's start delay, playback and replies. A second test
 * starts forty games without playing them and checks how the drawn squares are spread.
 */
#include "game_rig.h"

#include <gtest/gtest.h>

namespace {

const std::string wellDone = "Well done!!  You scored 50. You repeated the whole sequence.";

TEST(FullGame, PerfectPlayerRepeatsAllFiftyLevelsAndTheGameEnds) {
    GameRig rig{std::make_unique<MersenneRandom>(), 2026};
    rig.game.Command1_Click();
    for (int level = 1; level <= 50; ++level) {
        ASSERT_EQ(rig.game.level(), level);
        const std::int64_t started = rig.clock.now();
        const auto flashesBefore = rig.sound.plays.size();
        rig.replyCorrectly();
        // The playback showed exactly this level's flashes; the reply sounded once a click.
        EXPECT_EQ(rig.sound.plays.size(), flashesBefore + 2 * level) << level;
        EXPECT_GT(rig.clock.now(), started);
    }
    EXPECT_EQ(rig.game.level(), 51);
    EXPECT_EQ(rig.game.flashCount(), 0);
    EXPECT_FALSE(rig.game.inputOpen());
    EXPECT_EQ(rig.view.status, wellDone);
    EXPECT_EQ(rig.view.rating, "You are king (or queen) of this game.");
    for (const auto& play : rig.sound.plays)
        EXPECT_EQ(play.file, rigBuzzFile);

    // The light-off darkens the last square and nothing reopens the turn or plays again.
    const auto plays = rig.sound.plays.size();
    rig.clock.advance(600'000);
    EXPECT_TRUE(rig.view.allDim());
    EXPECT_FALSE(rig.game.inputOpen());
    EXPECT_EQ(rig.view.status, wellDone);
    EXPECT_EQ(rig.sound.plays.size(), plays);
    EXPECT_FALSE(rig.clock.fireNext());
    rig.game.shape1_Click(rig.game.sequence()[1]);
    EXPECT_EQ(rig.sound.plays.size(), plays);

    const std::int64_t restart = rig.clock.now();
    rig.game.Command1_Click();
    EXPECT_EQ(rig.view.status, "");
    EXPECT_EQ(rig.game.level(), 1);
    // No timer is left over from the finished game, so the restart counts in full: 420 ms of start
    // delay, 420 ms to the flash and 105 ms lit.
    EXPECT_EQ(rig.runToTurn(), restart + 945);
}

TEST(FullGame, SequenceDrawsAreIndependentAndCoverEverySquare) {
    GameRig rig{std::make_unique<MersenneRandom>(), 7};
    std::array<int, 4> counts{};
    int repeats = 0;
    for (int game = 0; game < 40; ++game) {
        rig.game.Command1_Click();
        for (int slot = 1; slot <= 50; ++slot) {
            ++counts[static_cast<std::size_t>(rig.game.sequence()[slot])];
            repeats += slot > 1 && rig.game.sequence()[slot] == rig.game.sequence()[slot - 1];
        }
    }
    // 40 games of 50 slots make 2000 draws, about 500 for each of the four squares.
    for (int count : counts)
        EXPECT_NEAR(count, 500, 100);
    // A game has 49 neighbouring pairs and one in four should match, so about 490 repeats are
    // expected.
    EXPECT_NEAR(repeats, 40 * 49 / 4, 100);
}

} // namespace
