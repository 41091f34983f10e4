#include "board_focus.h"
#include "manual_clock.h"
#include "scripted_random.h"
#include "window_rig.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// What a screen reader is told: the name of each notification as it appears, which the
// accessibility bridge passes on as the object becoming showing and Orca speaks. (Offscreen Qt
// has no bridge to report through, so the appearances are watched here.)
class SpokenWords : public QObject {
public:
    SpokenWords() { qApp->installEventFilter(this); }

    // Everything said since the last call, once the events waiting have been handled.
    std::vector<std::string> take() {
        QCoreApplication::sendPostedEvents();
        return std::exchange(words, {});
    }
    // What has been said since the last take(), without handling any event.
    const std::vector<std::string>& saidSoFar() const { return words; }
    // The names the other notifications still had as these words were last said.
    std::vector<std::string> namedBeside(const std::string& said) const {
        const auto found = beside.find(said);
        return found == beside.end() ? std::vector<std::string>{} : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && isNotification(watched)) {
            const std::string said = nameOf(watched);
            words.push_back(said);
            std::vector<std::string>& others = beside[said];
            others.clear();
            for (QObject* sibling : watched->parent()->children())
                if (sibling != watched && isNotification(sibling) && !nameOf(sibling).empty())
                    others.push_back(nameOf(sibling));
        }
        return false;
    }

private:
    static bool isNotification(QObject* object) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face && face->role() == QAccessible::Notification;
    }
    static std::string nameOf(QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name).toStdString();
    }

    std::vector<std::string> words;
    std::map<std::string, std::vector<std::string>> beside;
};

// Calls back whenever a widget's pointer changes, which the game does from inside its handlers.
class PointerWatch : public QObject {
public:
    PointerWatch(QWidget* widget, std::function<void()> changed) : changed(std::move(changed)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::CursorChange)
            changed();
        return false;
    }

private:
    std::function<void()> changed;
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
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Your go"}));

    play.answer();
    ASSERT_TRUE(play.toTurn());
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Red", "Your go"}))
        << "a square flashed twice in a row is said twice";

    // The presses are answered by the buzz alone, and the turn re-opening after each one
    // writes "Your go..." again without a word. The turn is said without the ellipsis, which
    // a screen reader reads out mark by mark.
    play.answer();
    ASSERT_TRUE(play.toTurn());
    EXPECT_EQ(play.spoken.take(), (Words{"Red", "Red", "Yellow", "Your go"}));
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

// F3 says where the game stands, once: pressed again before its words are out, the words still
// waiting give way rather than being said twice.
TEST(Announcements, TheStatusKeySaysWhereTheGameStandsOnceAndStopsNothing) {
    AnnouncedGame play({1, 1, 1});
    ASSERT_TRUE(play.rig.started);
    auto statusKey = [&] {
        key(Qt::Key_F3);
        key(Qt::Key_F3);
        return play.spoken.take();
    };
    const Words beforeTheGame = statusKey();
    ASSERT_EQ(beforeTheGame.size(), 1u);
    EXPECT_NE(beforeTheGame[0].find("F2 starts"), std::string::npos) << beforeTheGame[0];
    EXPECT_NE(beforeTheGame[0].find("slower speed gives the speech time"), std::string::npos)
        << beforeTheGame[0];

    key(Qt::Key_F2);
    EXPECT_EQ(statusKey(), Words{"Level 1 playing"}) << "during the opening chase";
    ASSERT_TRUE(play.toTurn());
    play.spoken.take();
    EXPECT_EQ(statusKey(), Words{"Your go, 0 of 1 done"});
    EXPECT_TRUE(play.rig.game().Timer6().isEnabled()) << "the time-out keeps running";
    ASSERT_TRUE(play.clock.runUntil([&] { return !play.rig.game().inputOpen(); }, 10'000));
    const std::string tooSlow = "Too slow!!  You scored 0. Try again to repeat the sequence.";
    EXPECT_EQ(play.spoken.take(), Words{tooSlow});
    EXPECT_EQ(statusKey(), Words{tooSlow}) << "no rating after a time-out";

    key(Qt::Key_F2);
    ASSERT_TRUE(play.toTurn());
    play.answer();
    ASSERT_TRUE(play.clock.runUntil([&] { return play.rig.game().flashCount() == 1; }, 10'000));
    play.spoken.take();
    EXPECT_EQ(statusKey(), Words{"Level 2 playing"}) << "between the flashes";
    ASSERT_TRUE(play.toTurn());
    key(Qt::Key_Right);
    play.spoken.take();
    EXPECT_EQ(statusKey(), Words{"Your go, 1 of 2 done"});
    play.clock.advance(play.rig.game().Timer2().interval());
    key(Qt::Key_Right);
    ASSERT_TRUE(play.toTurn());
    play.answer();
    ASSERT_TRUE(play.toTurn());
    key(Qt::Key_Up);
    play.spoken.take();
    EXPECT_EQ(statusKey(),
              (Words{"No!!  You scored 3. Try again to repeat the sequence.", "Getting better."}));
}

// The game puts 5 in place of a speed it cannot use, and says so: the screen reader has only said
// the keys typed.
TEST(Announcements, ASpeedReplacedIsSaid) {
    AnnouncedGame play({0});
    ASSERT_TRUE(play.rig.started);
    Form1& w = *play.rig.window;
    w.speed->setFocus(Qt::TabFocusReason);
    for (const char* typed : {"x", "25", "0"}) {
        w.speed->selectAll();
        QTest::keyClicks(w.speed, typed);
        EXPECT_EQ(w.speed->text(), "5") << typed;
        EXPECT_EQ(play.spoken.take(), Words{"Speed 5"}) << typed;
    }
    QTest::keyClicks(w.speed, "\b3");
    EXPECT_EQ(w.speed->text(), "3");
    EXPECT_EQ(play.spoken.take(), Words{}) << "a speed the game takes is not said";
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

// The light-off that opens the turn writes "Your go...", then sets the pointer back. Telling the
// accessibility bridge takes a while, so the words wait for the handler to return.
TEST(Announcements, NothingIsSaidBeforeTheHandlerThatAskedHasReturned) {
    AnnouncedGame play({1});
    ASSERT_TRUE(play.rig.started);
    Form1& w = *play.rig.window;
    key(Qt::Key_F2);
    ASSERT_TRUE(play.clock.runUntil([&] { return play.rig.game().flashCount() == 1; }, 10'000));
    EXPECT_EQ(play.spoken.take(), Words{"Blue"});

    int pointerChanges = 0;
    Words saidInside;
    PointerWatch watch(&w, [&] {
        ++pointerChanges;
        EXPECT_EQ(w.Label1->text(), "Your go...") << "the status is written before the pointer";
        const Words& said = play.spoken.saidSoFar();
        saidInside.insert(saidInside.end(), said.begin(), said.end());
    });
    ASSERT_TRUE(play.toTurn());
    ASSERT_GT(pointerChanges, 0);
    EXPECT_EQ(saidInside, Words{}) << "said inside the handler";
    EXPECT_EQ(play.spoken.take(), Words{"Your go"});
}

// The screen reader reads a notification's name a little after it has appeared, so the words
// said before must not be renamed by the next ones, even said at once.
TEST(Announcements, EachAnnouncementLeavesTheOnesBeforeItNamed) {
    AnnouncedGame play({0, 1, 2, 3});
    ASSERT_TRUE(play.rig.started);
    key(Qt::Key_F2);
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(play.toTurn());
        play.spoken.take();
        play.answer();
    }
    ASSERT_TRUE(play.toTurn());
    ASSERT_EQ(play.spoken.take(), (Words{"Red", "Blue", "Yellow", "Green", "Your go"}));
    auto sorted = [](Words words) {
        std::sort(words.begin(), words.end());
        return words;
    };
    const Words flashes = sorted({"Red", "Blue", "Yellow", "Green"});
    const Words besideTheTurn = sorted(play.spoken.namedBeside("Your go"));
    EXPECT_TRUE(
        std::includes(besideTheTurn.begin(), besideTheTurn.end(), flashes.begin(), flashes.end()))
        << "a flash was renamed before the turn was said";

    key(Qt::Key_Down);
    const std::string score = "No!!  You scored 3. Try again to repeat the sequence.";
    ASSERT_EQ(play.spoken.take(), (Words{score, "Getting better."}));
    const Words beside = play.spoken.namedBeside("Getting better.");
    EXPECT_NE(std::find(beside.begin(), beside.end(), score), beside.end())
        << "the score was renamed as the rating was said";
}

} // namespace
