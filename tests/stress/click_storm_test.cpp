#include "board_focus.h"
#include "event_pump.h"
#include "helpfrm.h"
#include "intervals.h"
#include "speed.h"
#include "window_promises.h"
#include "window_rig.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::array<Qt::Key, Game::squareCount> squareKeys{Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                                                            Qt::Key_Left};

// Keys hammered into the speed box: digits, a fraction point, a sign, letters, blanks, erasing.
constexpr std::array<Qt::Key, 10> speedBoxKeys{
    Qt::Key_1,     Qt::Key_2, Qt::Key_0,     Qt::Key_9,         Qt::Key_Period,
    Qt::Key_Minus, Qt::Key_A, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete};

// Speeds the player settles on after hammering the box: fast enough that turns keep coming.
const std::array<QString, 4> settledSpeeds{"20", "18", "15", "12.5"};

bool gameOver(const Form1& window) {
    const QString status = window.Label1->text();
    return status.startsWith("No!!") || status.startsWith("Too slow!!");
}

// Everything a player's hands can do to the main window, chosen by a seeded die and delivered
// one per pass of the event loop, so the game's own timers run between them: playbacks, turns,
// light-offs and time-outs all meet the storm.
class ClickStorm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started);
        ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    }

    Form1& window() { return *rig.window; }
    Game& game() { return rig.game(); }
    int below(int bound) { return std::uniform_int_distribution(0, bound - 1)(dice); }
    template <typename T, std::size_t n> T any(const std::array<T, n>& choices) {
        return choices[static_cast<std::size_t>(below(static_cast<int>(n)))];
    }

    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* target = QApplication::focusWidget())
            QTest::keyClick(target, which, modifiers);
    }

    void doubleClick(QWidget* widget) {
        QTest::mousePress(widget, Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton);
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton);
    }

    // One pass of the event loop after each input, with the window checked on both sides.
    void pass() {
        ++inputs;
        noteBrokenPromises();
        QCoreApplication::processEvents();
        noteBrokenPromises();
    }

    void restart() {
        switch (below(3)) {
        case 0:
            rig.click(window().Command1);
            break;
        case 1:
            key(Qt::Key_F2);
            break;
        default:
            key(Qt::Key_N, Qt::ControlModifier);
            break;
        }
        sinceRestart.restart();
    }

    // Every change of the text sets the intervals, which restarts the running timers' count:
    // the box is hammered in a burst, then left at a speed the player means, so that the
    // playback can go on between bursts.
    void hammerSpeedBox() {
        rig.click(window().speed);
        pass();
        for (int n = 0; n < 20; ++n) {
            if (below(5) == 0)
                key(Qt::Key_A, Qt::ControlModifier);
            else
                key(any(speedBoxKeys));
            pass();
        }
        key(any(std::array{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab}));
        pass();
        rig.click(window().speed);
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window().speed, any(settledSpeeds));
        key(Qt::Key_Return);
        pass();
    }

    void strikeBoard() {
        // A lost game is restarted after a moment, as a player would, so the storm keeps
        // meeting playbacks and turns; now and then a restart cuts a game short.
        if ((gameOver(window()) && sinceRestart.elapsed() > 50) ||
            (sinceRestart.elapsed() > 150 && below(10'000) == 0)) {
            restart();
            return;
        }
        const int owed = game().sequence()[static_cast<std::size_t>(
            std::clamp(game().replyCount() + 1, 1, Game::sequenceLength))];
        SquarePanel* owedSquare = window().shape1[static_cast<std::size_t>(owed)];
        SquarePanel* anySquare = window().shape1[static_cast<std::size_t>(below(4))];
        switch (below(8)) {
        case 0:
        case 1:
            rig.click(owedSquare);
            break;
        case 2:
            key(squareKeys[static_cast<std::size_t>(owed)]);
            break;
        case 3:
            rig.click(anySquare);
            break;
        case 4:
            doubleClick(below(2) == 0 ? anySquare : owedSquare);
            break;
        case 5:
            key(any(squareKeys));
            break;
        case 6:
            key(any(std::array{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Return,
                               Qt::Key_Enter}));
            break;
        default:
            // A click on the window between the squares.
            QTest::mouseClick(rig.window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 300));
            break;
        }
    }

    void noteBrokenPromises() {
        for (const std::string& broken : windowBrokenPromises(window()))
            if (broken != lastBroken && violations.size() < 20)
                violations.push_back(lastBroken = broken);
    }

    WindowRig rig;
    std::mt19937 dice{20260601};
    QElapsedTimer sinceRestart;
    int inputs = 0;
    std::vector<std::string> violations;
    std::string lastBroken;
};

TEST_F(ClickStorm, ThousandsOfInputsDuringPlaybacksAndRepliesLeaveTheGamePlayable) {
    window().speed->setText("20");
    rig.click(window().Command1);
    sinceRestart.start();
    // Each round hammers the speed box, then the board until a turn has come and gone, however
    // fast or slow the machine delivers the inputs.
    int turns = 0;
    int levelsRepeated = 0;
    for (int round = 1; round <= 8; ++round) {
        hammerSpeedBox();
        QElapsedTimer roundTime;
        roundTime.start();
        bool turnMet = false;
        for (int n = 0; n < 500 || !turnMet || game().inputOpen(); ++n) {
            ASSERT_LT(roundTime.elapsed(), 30'000) << "round " << round << " met no turn";
            const bool turn = game().inputOpen();
            const int level = game().level();
            strikeBoard();
            levelsRepeated += game().level() == level + 1;
            pass();
            ASSERT_NE(window().game(), nullptr) << "the storm closed the window";
            turnMet = turnMet || turn;
            turns += !turn && game().inputOpen();
        }
    }
    EXPECT_EQ(violations, std::vector<std::string>{});
    EXPECT_GT(levelsRepeated, 0) << "in " << turns << " turns";
    EXPECT_EQ(helpfrm::instance(), nullptr);

    // Right after, the game plays as it should: the speed typed into the box, a new game, its
    // turn, and correct replies with the keyboard and the mouse.
    rig.click(window().speed);
    ASSERT_EQ(QApplication::focusWidget(), window().speed);
    QTest::keyClick(window().speed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window().speed, "20");
    QTest::keyClick(window().speed, Qt::Key_Return);
    EXPECT_EQ(window().speed->text(), "20");
    EXPECT_EQ(QApplication::focusWidget(), window().board);
    EXPECT_EQ(game().intervals(), changeIntervals(readSpeed("20").speed));

    rig.click(window().Command1);
    EXPECT_EQ(game().level(), 1);
    EXPECT_EQ(window().Label1->text(), "");
    ASSERT_TRUE(runEventsUntil([this] { return game().inputOpen(); }, 10'000));
    EXPECT_EQ(window().Label1->text(), "Your go...");
    EXPECT_EQ(game().flashCount(), 1);
    key(squareKeys[static_cast<std::size_t>(game().sequence()[1])]);
    EXPECT_EQ(game().level(), 2);
    ASSERT_TRUE(runEventsUntil([this] { return game().inputOpen(); }, 10'000));
    EXPECT_EQ(game().flashCount(), 2);
    rig.click(window().shape1[static_cast<std::size_t>(game().sequence()[1])]);
    rig.click(window().shape1[static_cast<std::size_t>(game().sequence()[2])]);
    EXPECT_EQ(game().level(), 3);
    EXPECT_EQ(window().Label1->text(), "");
    noteBrokenPromises();
    EXPECT_EQ(violations, std::vector<std::string>{});
}

} // namespace
