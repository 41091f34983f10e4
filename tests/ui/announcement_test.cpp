#include "board_focus.h"
#include "manual_clock.h"
#include "scripted_random.h"
#include "window_rig.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What a screen reader is told: the name of each notification as it appears, which the
// accessibility bridge passes on as the object becoming showing and Orca speaks. (Offscreen Qt
// has no bridge to report through, so the appearances are watched here.)
class SpokenWords : public QObject {
public:
    SpokenWords() { qApp->installEventFilter(this); }

    // Everything said since the last call.
    std::vector<std::string> take() {
        QCoreApplication::sendPostedEvents();
        return std::exchange(words, {});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(watched))
                if (face->role() == QAccessible::Notification)
                    words.push_back(face->text(QAccessible::Name).toStdString());
        return false;
    }

private:
    std::vector<std::string> words;
};

using Words = std::vector<std::string>;

constexpr Qt::Key arrows[] = {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};

void key(Qt::Key which) {
    QTest::keyClick(QApplication::focusWidget(), which);
}

// A window on the manual clock, its sequence chosen by the test.
struct AnnouncedGame {
    explicit AnnouncedGame(std::vector<int> squares) : sequence(std::move(squares)) {}

    bool toTurn() {
        return clock.runUntil([this] { return rig.game().inputOpen(); }, 60'000);
    }

    // The squares owed at this level, by their arrow keys, the light-off after each press run.
    void answer() {
        const int owed = rig.game().level();
        for (int k = 1; k <= owed; ++k) {
            key(arrows[rig.game().sequence()[k]]);
            if (k < owed)
                clock.advance(rig.game().Timer2().interval());
        }
    }

    ManualClock clock;
    ScriptedRandom sequence;
    WindowRig rig{&clock, &sequence};
    SpokenWords spoken;
};

TEST(Announcements, EachFlashTheTurnTheScoreAndTheRatingInOrder) {
    AnnouncedGame play({0, 0, 2, 3});
    ASSERT_TRUE(play.rig.started);
    Form1& w = *play.rig.window;
    key(Qt::Key_F2);
    ASSERT_TRUE(play.toTurn());
    // The opening chase lit every square in turn; only the flash is said.
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Your go..."}));

    play.answer();
    ASSERT_TRUE(play.toTurn());
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Red", "Your go..."}))
        << "a square flashed twice in a row is said twice";

    // The presses are answered by the buzz alone, and the turn re-opening after each one
    // writes "Your go..." again without a word.
    play.answer();
    ASSERT_TRUE(play.toTurn());
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Red", "Yellow", "Your go..."}));
    key(Qt::Key_Up);
    play.clock.advance(play.rig.game().Timer2().interval());
    EXPECT_EQ(play.spoken.take(), Words{}) << "a right press mid-level";
    key(Qt::Key_Left);
    EXPECT_EQ(play.spoken.take(),
              (Words{"No!!  You scored 2. Try again to repeat the sequence.", "Try again."}));
    EXPECT_EQ(QApplication::focusWidget(), w.board) << "the announcements left the focus alone";

    key(Qt::Key_F2);
    EXPECT_EQ(play.spoken.take(), Words{}) << "clearing the labels says nothing";
}

TEST(Announcements, TheStatusKeySaysTheStatusThenTheRatingAndStopsNothing) {
    AnnouncedGame play({1, 1, 1});
    ASSERT_TRUE(play.rig.started);
    key(Qt::Key_F3);
    EXPECT_EQ(play.spoken.take(), Words{}) << "nothing to say before the first game";

    key(Qt::Key_F2);
    ASSERT_TRUE(play.toTurn());
    play.spoken.take();
    key(Qt::Key_F3);
    EXPECT_EQ(play.spoken.take(), Words{"Your go..."});
    EXPECT_TRUE(play.rig.game().Timer6().isEnabled()) << "the time-out keeps running";
    ASSERT_TRUE(play.clock.runUntil([&] { return !play.rig.game().inputOpen(); }, 10'000));
    const std::string tooSlow = "Too slow!!  You scored 0. Try again to repeat the sequence.";
    EXPECT_EQ(play.spoken.take(), Words{tooSlow});

    key(Qt::Key_F2);
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(play.toTurn());
        play.answer();
    }
    ASSERT_TRUE(play.toTurn());
    key(Qt::Key_Up);
    play.spoken.take();
    key(Qt::Key_F3);
    EXPECT_EQ(play.spoken.take(),
              (Words{"No!!  You scored 3. Try again to repeat the sequence.", "Getting better."}));
}

TEST(Announcements, TheWholeSequenceRepeatedEndsWithTheScoreThenTheRating) {
    AnnouncedGame play({3, 1, 0, 2, 2});
    ASSERT_TRUE(play.rig.started);
    key(Qt::Key_F2);
    for (int level = 1; level <= Game::sequenceLength; ++level) {
        ASSERT_TRUE(play.toTurn()) << level;
        play.spoken.take();
        play.answer();
    }
    EXPECT_EQ(play.spoken.take(),
              (Words{"Well done!!  You scored 50. You repeated the whole sequence.",
                     "You are king (or queen) of this game."}));
    EXPECT_EQ(QApplication::focusWidget(), play.rig.window->board);
}

} // namespace
