/*
 * Plays the game by keyboard: each key goes to the widget that has the focus, and the tests check
 * what it does to the game, the focus and the windows. squareKeys turns a square's number from
 * game().sequence() into its arrow key. BridgeStandIn sits between the sent key and its target to
 * show that the key arrives as a press and still works when it is delivered late. The right window
 * must be active before a key is sent, so the tests wait for that whenever the help window opens
 * or closes before another key.
 */
#include "board_focus.h"
#include "helpfrm.h"
#include "scripted_random.h"
#include "window_rig.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Indexed by square number, clockwise from the top, so a 2 in the sequence is answered with Down.
constexpr Qt::Key squareKeys[] = {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};

// Keys go where a real key would go: to the widget that has the focus.
void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    // There is no focus widget while no window of the program is active. A failed assertion here
    // leaves just this helper; the test that called it goes on.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, which, modifiers);
}

// Stands in for Qt's accessibility bridge, which watches the application's key presses and
// releases as they come from the window system, holds each back while the screen reader hears of
// it, then hands a copy back to where it was going. A key bound as a shortcut never comes this
// way as a press, and a screen reader that never hears the press never stops speaking for it.
class BridgeStandIn : public QObject {
public:
    // A filter on the application object sees an event before its target does. QObject's
    // destructor removes it again.
    BridgeStandIn() { qApp->installEventFilter(this); }

    // Keys pressed since the list was last cleared, without Ctrl and Shift.
    std::vector<int> presses;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // Keys sent by QTest are marked as spontaneous, while a posted copy is not. This test lets
        // the copy through on its second way past; without it the filter would hold back its own
        // copies for ever.
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // For Ctrl+N, QTest sends a press of Ctrl first. It is passed on like the others but not
        // recorded, so the list holds just N.
        const bool modifier = key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift;
        if (event->type() == QEvent::KeyPress && !modifier)
            presses.push_back(key->key());
        // The event queue takes ownership of the copy and deletes it after delivery. Returning
        // true then stops the original, so the target gets the key once.
        QCoreApplication::postEvent(target, key->clone());
        return true;
    }
};

// Each key the game acts on, held back and handed on again as the bridge does.
TEST(Keyboard, EveryKeyOfTheGameReachesTheScreenReaderAsAPress) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    w.speed->setText("20");
    BridgeStandIn bridge;
    auto press = [&](Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        bridge.presses.clear();
        key(which, modifiers);
        // Delivers the copies the filter has queued; until then the game has not seen the key.
        QCoreApplication::sendPostedEvents();
        // Exactly one press must have been recorded. A key taken as a shortcut would leave the
        // list empty.
        EXPECT_EQ(bridge.presses, std::vector<int>{which})
            << QKeySequence(which).toString().toStdString();
    };

    press(Qt::Key_F2);
    EXPECT_EQ(rig.game().level(), 1);
    ASSERT_TRUE(rig.waitForTurn());
    // From Restart too, which would take the arrows to move the focus.
    w.Command1->setFocus(Qt::TabFocusReason);
    press(squareKeys[rig.game().sequence()[1]]);
    EXPECT_EQ(rig.game().level(), 2);
    // The arrow reached the game without moving the focus away from Restart.
    EXPECT_EQ(QApplication::focusWidget(), w.Command1);
    w.board->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F3);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rig.game().flashCount(), 0) << "a new game";
    for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape}) {
        w.speed->setFocus(Qt::TabFocusReason);
        press(leave);
        EXPECT_EQ(QApplication::focusWidget(), w.board);
    }
    press(Qt::Key_F1);
    ASSERT_NE(helpfrm::instance(), nullptr);
    // Until the help window is active the focus is still elsewhere, and Escape would not go to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(helpfrm::instance()));
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return helpfrm::instance() == nullptr; }, 2000));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

TEST(Keyboard, AWholeGameWithTheKeyboardAlone) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    EXPECT_EQ(QApplication::focusWidget(), w.board);
    w.speed->setText("20");

    key(Qt::Key_F2);
    EXPECT_EQ(rig.game().level(), 1);
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(rig.waitForTurn());
        for (int k = 1; k <= level; ++k)
            key(squareKeys[rig.game().sequence()[k]]);
        EXPECT_EQ(rig.game().level(), level + 1);
    }
    ASSERT_TRUE(rig.waitForTurn());
    // The square opposite the owed one is sure to be wrong; for example, 3 gives (3 + 2) % 4 = 1,
    // the Right key.
    key(squareKeys[(rig.game().sequence()[1] + 2) % 4]);
    EXPECT_EQ(w.Label1->text(), "No!!  You scored 3. Try again to repeat the sequence.");

    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rig.game().level(), 1);
    EXPECT_EQ(w.Label1->text(), "");

    key(Qt::Key_F1);
    ASSERT_NE(helpfrm::instance(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(helpfrm::instance()));
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return helpfrm::instance() == nullptr; }, 2000));

    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.game(), nullptr);
}

TEST(Keyboard, AnArrowPressIsExactlyAClickOnItsSquare) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.window->speed->setText("20");
    key(Qt::Key_F2);
    ASSERT_TRUE(rig.waitForTurn());
    // Takes square 0 unless that is the one owed, and then square 1.
    const int square = rig.game().sequence()[1] == 0 ? 1 : 0; // a wrong one
    key(squareKeys[square]);
    const Rgb lit = rig.game().colours()[square][1];
    EXPECT_EQ(rig.window->shape1[square]->colour(), QColor(lit.red, lit.green, lit.blue));
    // A wrong reply ends the turn, just as the click on a wrong square does.
    EXPECT_FALSE(rig.game().inputOpen());
}

TEST(Keyboard, AKeyHeldDownPressesOnce) {
    // Declared before the rig, which keeps a pointer to it, so that it outlives the window.
    ScriptedRandom allTop({0});
    WindowRig rig(nullptr, &allTop);
    ASSERT_TRUE(rig.started);
    rig.window->speed->setText("20");
    key(Qt::Key_F2);
    ASSERT_TRUE(rig.waitForTurn());
    key(Qt::Key_Up);
    ASSERT_TRUE(rig.waitForTurn()); // level 2 owes the top square twice
    QWidget* board = rig.window->board;
    QTest::simulateEvent(board, true, Qt::Key_Up, Qt::NoModifier, QString(), false);
    // The last argument marks these presses as auto-repeat. Level 2 owes two replies, so if even
    // one repeat counted, the level would be complete and rise to 3. The first press alone leaves
    // one reply given and the turn open.
    for (int repeat = 0; repeat < 5; ++repeat)
        QTest::simulateEvent(board, true, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(board, false, Qt::Key_Up, Qt::NoModifier, QString(), false);
    EXPECT_EQ(rig.game().replyCount(), 1);
    EXPECT_EQ(rig.game().level(), 2);
    EXPECT_TRUE(rig.game().inputOpen());
}

TEST(Keyboard, TabMovesBetweenRestartSpeedAndBoard) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    // Along the top edge of the dotted frame round the squares.
    auto frameShown = [&] {
        const QImage shot = w.grab().toImage();
        int white = 0;
        // Looks at 100 pixels along the line. The frame is dotted, so not all of them are white,
        // and more than 20 are enough to tell it from the background.
        for (int x = 120; x < 220; ++x)
            white += shot.pixel(w.board->mapTo(&w, QPoint(x, 2))) == QColor(Qt::white).rgb();
        return white > 20;
    };
    // The board has the focus from the start, but the frame waits until the focus comes by Tab.
    EXPECT_FALSE(frameShown()) << "a mouse player sees no focus frame";

    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Command1);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.speed);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.board);
    EXPECT_TRUE(frameShown());
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), w.speed);
}

TEST(Keyboard, TheSpeedBoxKeepsItsKeysUntilEnterOrEscape) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    w.speed->setText("20");
    key(Qt::Key_F2);
    ASSERT_TRUE(rig.waitForTurn());
    for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape}) {
        w.speed->setFocus();
        for (Qt::Key arrow : squareKeys)
            key(arrow);
        EXPECT_TRUE(rig.game().inputOpen()) << "arrows in the speed box press no square";
        EXPECT_EQ(rig.game().replyCount(), 0);
        // The arrows have moved the caret away from the end. End brings it back, so that Backspace
        // removes the 0 of 20 and the 9 makes 29, which the box replaces with 5.
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        key(Qt::Key_9);
        EXPECT_EQ(w.speed->text(), "5") << "29 is out of range";
        EXPECT_EQ(rig.game().Timer1().interval(), 420);
        key(leave);
        EXPECT_EQ(QApplication::focusWidget(), w.board);
        // Puts the text back to 20 so that the second pass, with the other leaving key, starts
        // from the same state.
        w.speed->setText("20");
    }
}

} // namespace
