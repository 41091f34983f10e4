#include "game_rig.h"
#include "invariants.h"
#include "rating.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string wellDone = "Well done!!  You scored 50. You repeated the whole sequence.";

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string scoreText(const std::string& opening, int score) {
    return opening + std::to_string(score) + ". Try again to repeat the sequence.";
}

TEST(Soak, PerfectGameKeepsEveryPromiseToTheEnd) {
    GameRig rig{std::make_unique<MersenneRandom>(), 2026};
    InvariantChecker checker{rig};
    rig.game.Command1_Click();
    checker.check();
    for (int level = 1; level <= 50; ++level) {
        ASSERT_NE(checker.runToTurn(), -1) << "level " << level;
        for (int k = 1; k <= level; ++k) {
            rig.game.shape1_Click(rig.game.sequence()[static_cast<std::size_t>(k)]);
            checker.check();
            if (k < level)
                checker.advance(rig.game.Timer2().interval());
        }
    }
    checker.advance(600'000);
    EXPECT_EQ(joined(checker.violations()), "");
    EXPECT_EQ(rig.view.status, wellDone);
}

// Texts a player may leave in the speed box: accepted ones, ones replaced by "5", and ones
// still being typed.
const std::vector<std::string> speedTexts{
    "1", "2.24", "7",    "10", "13",  "20",  "19.999999999999999", " +12. ",
    "0", "25",   "20.1", "-5", "abc", "5 5", "1234567890123456",   "\xef\xbc\x95",
    "",  "-",    ".",    "+,"};

enum class Ending { Wrong, TooSlow, Won, Abandoned };

// A session of games on one rig, played by a seeded player who makes mistakes, lets the time
// run out, restarts in the middle of playbacks and replies and changes the speed, each with its
// own chance. Every step is checked against the game's promises.
class SoakSession : public testing::TestWithParam<unsigned> {
protected:
    SoakSession() : rig{std::make_unique<MersenneRandom>(), GetParam()}, dice(GetParam()) {}

    bool chance(int perMille) { return std::uniform_int_distribution(0, 999)(dice) < perMille; }
    int below(int bound) { return std::uniform_int_distribution(0, bound - 1)(dice); }
    std::size_t pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(dice);
    }
    int owed(int k) const { return rig.game.sequence()[static_cast<std::size_t>(k)]; }

    void typeSomeSpeed() {
        checker.type(speedTexts[pick(speedTexts.size())]);
        speedChanged = true;
    }

    // The game runs from a restart until it ends or the player leaves it mid-way, which they do
    // by restarting at once, so the next game begins where this one was left.
    Ending play() {
        const Game& game = rig.game;
        const std::int64_t start = rig.clock.now();
        speedChanged = false;
        // A start delay still counting from the game left mid-way goes on counting.
        const bool delayCounting = game.Timer3().isEnabled();
        rig.game.Command1_Click();
        checker.check();
        const std::int64_t firstTurn =
            start + game.Timer3().interval() + game.Timer1().interval() + game.Timer2().interval();
        // Per mille, at each click, for each way of ending the game early.
        const int carelessness = std::array{2, 10, 40}[pick(3)];

        for (;;) {
            const int level = game.level();
            const auto playsBefore = rig.sound.plays.size();
            if (chance(30)) {
                checker.advance(below(game.Timer1().interval() * level + game.Timer3().interval()));
                return Ending::Abandoned;
            }
            if (chance(50)) {
                checker.advance(below(game.Timer1().interval() * level));
                typeSomeSpeed();
            }
            const std::int64_t opened = checker.runToTurn();
            EXPECT_NE(opened, -1) << "level " << level;
            if (opened == -1)
                return Ending::Abandoned;
            if (level == 1 && !speedChanged && !delayCounting) {
                EXPECT_EQ(opened, firstTurn);
            }
            EXPECT_EQ(rig.sound.plays.size() - playsBefore, static_cast<std::size_t>(level))
                << "flashes at level " << level;
            EXPECT_EQ(rig.view.status, "Your go...");

            for (int k = 1; k <= level; ++k) {
                // Any wait shorter than the time-out is safe: it counts from a light-off that
                // comes after the last click.
                if (chance(300))
                    checker.advance(below(game.Timer6().interval()));
                if (chance(carelessness)) {
                    rig.game.shape1_Click((owed(k) + 1 + below(3)) % 4);
                    checker.check();
                    EXPECT_EQ(rig.view.status, scoreText("No!!  You scored ", level - 1));
                    EXPECT_EQ(rig.view.rating, ratingFor(level - 1).value_or(""));
                    return Ending::Wrong;
                }
                if (chance(carelessness)) {
                    checker.advance(game.Timer2().interval() + game.Timer6().interval());
                    EXPECT_EQ(rig.view.status, scoreText("Too slow!!  You scored ", level - 1));
                    return Ending::TooSlow;
                }
                if (chance(carelessness))
                    return Ending::Abandoned;
                if (chance(10))
                    typeSomeSpeed();
                if (chance(20)) {
                    const auto changes = rig.view.changes.size();
                    rig.game.shape1_Click(std::array{-1, 4, 1000}[pick(3)]);
                    checker.check();
                    EXPECT_EQ(rig.view.changes.size(), changes) << "a click off the board";
                    EXPECT_EQ(game.replyCount(), k - 1);
                }
                // A double click is two presses; on the last owed square the second finds the
                // turn closed.
                const bool twice = chance(100) && (k == level || owed(k + 1) == owed(k));
                rig.game.shape1_Click(owed(k));
                if (twice) {
                    rig.game.shape1_DblClick(owed(k));
                    if (k < level)
                        ++k;
                }
                checker.check();
            }
            if (level == 50) {
                EXPECT_EQ(rig.view.status, wellDone);
                return Ending::Won;
            }
            EXPECT_EQ(game.level(), level + 1);
            EXPECT_EQ(rig.view.status, "");
        }
    }

    // After a game ends, nothing but the light-off of the last click may still happen.
    void expectQuietAfterTheEnd() {
        const std::int64_t over = rig.clock.now();
        const auto plays = rig.sound.plays.size();
        const std::string status = rig.view.status;
        checker.advance(60'000);
        EXPECT_EQ(rig.sound.plays.size(), plays);
        EXPECT_EQ(rig.view.lightings(over + 1), std::vector<FakeBoardView::Lighting>{});
        EXPECT_EQ(rig.view.status, status);
        EXPECT_FALSE(rig.game.inputOpen());
        EXPECT_FALSE(checker.fireNext());
    }

    GameRig rig;
    InvariantChecker checker{rig};
    std::mt19937 dice;
    bool speedChanged = false;
};

TEST_P(SoakSession, TenGamesKeepEveryPromise) {
    for (int game = 1; game <= 10; ++game) {
        if (chance(300))
            typeSomeSpeed();
        const Ending ending = play();
        if (ending != Ending::Abandoned)
            expectQuietAfterTheEnd();
        ASSERT_EQ(joined(checker.violations()), "") << "game " << game;
        ASSERT_FALSE(HasFailure()) << "game " << game;
        checker.dropCheckedChanges();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakSession, testing::Range(1u, 21u));

} // namespace
