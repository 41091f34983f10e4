/*
 * Covers the player's turn: right, wrong, late, doubled and ignored clicks, with the score and
 * rating that follow. Most tests start from atLevel, which plays up to an open turn on a sequence
 * made only of square 0, so a test can choose a right or wrong click without looking at the
 * sequence. Times are measured from the opening of the turn, a click or a light-off, with squares
 * lit for 105 ms and 1040 ms allowed for a reply.
 */
#include "game_rig.h"
#include "rating.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The score is the number of levels completed, so callers pass one less than the level being
// played.
std::string wrongText(int score) {
    return "No!!  You scored " + std::to_string(score) + ". Try again to repeat the sequence.";
}

std::string slowText(int score) {
    return "Too slow!!  You scored " + std::to_string(score) +
           ". Try again to repeat the sequence.";
}

// Every slot is square 0, so square 1 is always wrong.
GameRig atLevel(int level) {
    GameRig rig{std::make_unique<ScriptedRandom>(std::vector<int>{0})};
    rig.game.Command1_Click();
    // Completes level - 1 levels and stops at the click that ends the last of them. The next
    // level's playback still has to run before its turn opens.
    for (int done = 1; done < level; ++done)
        rig.replyCorrectly();
    rig.runToTurn();
    return rig;
}

// Holds the level on which the mistake is made, not the score: level 3 gives score 2, the lowest
// with a rating.
struct RatingCase {
    int level;
    std::string rating;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const RatingCase& c, std::ostream* out) {
    *out << "level " << c.level;
}

class WrongClick : public testing::TestWithParam<RatingCase> {};

TEST_P(WrongClick, EndsTheGameWithTheScoreAndRating) {
    const auto [level, rating] = GetParam();
    GameRig rig = atLevel(level);
    // Drops the buzzes of the earlier levels so that the counts below cover this click alone.
    rig.sound.plays.clear();
    const std::int64_t at = rig.clock.now();
    rig.game.shape1_Click(1);
    EXPECT_EQ(rig.view.status, wrongText(level - 1));
    EXPECT_EQ(rig.view.rating, rating);
    EXPECT_FALSE(rig.game.inputOpen());
    // A wrong click first buzzes like any press, then plays the puff at the same moment.
    ASSERT_EQ(rig.sound.plays.size(), 2u);
    EXPECT_EQ(rig.sound.plays[0].file, rigBuzzFile);
    EXPECT_EQ(rig.sound.plays[1].file, rigPuffFile);
    EXPECT_EQ(rig.sound.plays[1].time, at);

    // The wrong square stays lit and nothing else happens until a new game.
    rig.clock.advance(60'000);
    // Blue is the lit colour of square 1. No light-off follows a wrong click, so it is still there
    // after a minute.
    EXPECT_EQ(rig.view.squares[1], (Rgb{0, 0, 255}));
    EXPECT_EQ(rig.view.status, wrongText(level - 1));
    EXPECT_EQ(rig.sound.plays.size(), 2u);
    EXPECT_FALSE(rig.clock.fireNext());
    // Square 0 would have been the right reply, but the turn is closed and the click makes no
    // sound.
    rig.game.shape1_Click(0);
    EXPECT_EQ(rig.sound.plays.size(), 2u);
}

// The levels sit around the edges of the table: scores 0 and 1 have no rating, 2 is the first with
// one, 18 reaches the top message and 29 stays there.
INSTANTIATE_TEST_SUITE_P(Table, WrongClick,
                         testing::Values(RatingCase{1, ""}, RatingCase{2, ""},
                                         RatingCase{3, "Try again."},
                                         RatingCase{5, "Need a better memory?"},
                                         RatingCase{12, "Fantastic, very impressive"},
                                         RatingCase{13, "Pretty good."},
                                         RatingCase{19, "You are king (or queen) of this game."},
                                         RatingCase{30, "You are king (or queen) of this game."}));

TEST(Rating, EachScoreEarnsTheMessageOfTheHighestThresholdItReaches) {
    const std::vector<std::string> messages{"Try again.",
                                            "Getting better.",
                                            "Need a better memory?",
                                            "You can do better.",
                                            "Below average.",
                                            "Average (for a person with a small memory).",
                                            "Not very impressive.",
                                            "Could you go any higher?",
                                            "You're quite good at this.",
                                            "Fantastic, very impressive",
                                            "Pretty good.",
                                            "You're a master of this game.",
                                            "Brilliant, one of the best.",
                                            "Well would you look at that score!",
                                            "Mastermind.",
                                            "What a memory, excellent.",
                                            "You are king (or queen) of this game."};
    EXPECT_FALSE(ratingFor(0));
    EXPECT_FALSE(ratingFor(1));
    // Scores from 2 to 18 map one to one onto the 17 messages, and higher ones keep the last:
    // score 11 takes index 9, score 60 takes index 16.
    for (int score = 2; score <= 60; ++score)
        EXPECT_EQ(ratingFor(score), messages[std::min(score, 18) - 2]) << score;
}

TEST(Reply, TooSlowEndsTheGameWithoutRatingOrSound) {
    GameRig rig = atLevel(5);
    const std::int64_t opened = rig.clock.now();
    const auto plays = rig.sound.plays.size();
    rig.clock.advance(60'000);
    // The whole list of times is compared, so the message must appear once only, 1040 ms after the
    // turn opened, although the clock runs on for a minute.
    EXPECT_EQ(rig.view.statusTimes(slowText(4)), (std::vector<std::int64_t>{opened + 1040}));
    EXPECT_EQ(rig.view.rating, "");
    EXPECT_FALSE(rig.game.inputOpen());
    EXPECT_EQ(rig.sound.plays.size(), plays);
    EXPECT_EQ(rig.sound.file, rigBuzzFile);
}

TEST(Reply, TimeOutCountsFromTheLightOffAfterEachRightClick) {
    GameRig rig = atLevel(3);
    // Answers two of the three owed squares, leaving the level unfinished. The second click comes
    // 105 + 1000 = 1105 ms after the first, which is in time only because the count starts again
    // at the light-off.
    for (int k = 1; k <= 2; ++k) {
        rig.clock.advance(1000); // within the 1040 ms allowed
        rig.game.shape1_Click(0);
        EXPECT_EQ(rig.view.squares[0], (Rgb{255, 0, 0}));
        rig.clock.advance(105);
        EXPECT_TRUE(rig.view.allDim());
    }
    const std::int64_t lightOff = rig.clock.now();
    // One millisecond short of the limit the turn is still open; the next one closes it.
    rig.clock.advance(1039);
    EXPECT_TRUE(rig.game.inputOpen());
    rig.clock.advance(1);
    EXPECT_FALSE(rig.game.inputOpen());
    EXPECT_EQ(rig.view.statusTimes(slowText(2)), (std::vector<std::int64_t>{lightOff + 1040}));
}

TEST(Reply, CompletingALevelClearsTheStatusAndShowsOneFlashMore) {
    GameRig rig = atLevel(1);
    const std::int64_t click = rig.clock.now();
    // Level 1 owes a single reply, so this click completes it at once.
    rig.game.shape1_Click(0);
    EXPECT_EQ(rig.view.status, "");
    EXPECT_EQ(rig.game.level(), 2);
    EXPECT_FALSE(rig.game.inputOpen());
    rig.runToTurn();
    // Starting at click + 1 leaves out the player's own lighting. The flashes follow at 420 + 420
    // = 840 and 420 later at 1260.
    EXPECT_EQ(rig.view.lightings(click + 1),
              (std::vector<FakeBoardView::Lighting>{{click + 840, 0}, {click + 1260, 0}}));
}

TEST(Reply, SecondRightClickWithinTheLightOffSharesIt) {
    GameRig rig = atLevel(3);
    const std::int64_t first = rig.clock.now();
    rig.game.shape1_Click(0);
    rig.clock.advance(50);
    rig.game.shape1_Click(0);
    // Brings the clock to 50 + 55 = 105 ms after the first click. A light-off restarted by the
    // second click would come only at 155.
    rig.clock.advance(55);
    EXPECT_TRUE(rig.view.allDim()); // darkened 105 ms after the first click
    EXPECT_EQ(rig.view.statusTimes("Your go...").back(), first + 105);
    EXPECT_EQ(rig.game.replyCount(), 2);
}

TEST(Reply, DoubleClickOnTheLastOwedSquareCompletesTheLevelOnce) {
    GameRig rig = atLevel(2);
    rig.game.shape1_Click(0);
    rig.clock.advance(105);
    // Counted after the first reply, so that only the two presses of the double click can add to
    // it.
    const auto plays = rig.sound.plays.size();
    rig.game.shape1_Click(0);    // first press of the double click
    rig.game.shape1_DblClick(0); // second press: the turn is closed by then
    EXPECT_EQ(rig.game.level(), 3);
    EXPECT_EQ(rig.sound.plays.size(), plays + 1);
    EXPECT_EQ(rig.view.status, "");
}

TEST(Reply, ClicksWhileThePlaybackRunsAreIgnored) {
    GameRig rig = atLevel(2);
    // These two clicks complete level 2 and start the playback of level 3.
    rig.game.shape1_Click(0);
    rig.game.shape1_Click(0);
    const auto changes = rig.view.changes.size();
    const auto plays = rig.sound.plays.size();
    rig.clock.advance(860); // first flash of level 3 lit
    const auto duringFlash = rig.view.changes.size();
    // Trying all four squares includes the right one, so being correct does not get a click
    // accepted either.
    for (int square = 0; square < 4; ++square)
        rig.game.shape1_Click(square);
    EXPECT_GT(duringFlash, changes);
    EXPECT_EQ(rig.view.changes.size(), duringFlash);
    // The one extra sound is the flash at 840 ms; the four clicks add none.
    EXPECT_EQ(rig.sound.plays.size(), plays + 1);
    EXPECT_EQ(rig.game.replyCount(), 0);
}

} // namespace
