/*
 * Opens the main window in a WindowRig and checks it from the outside: geometry, texts, fonts,
 * grabbed pixels, timer intervals and the state of the game behind it. Playing a level means
 * clicking Command1, waiting until the turn opens, clicking the squares named by game().sequence()
 * from index 1 up, and then reading level(), Label1 and the colours. The tests built on YellowTurn
 * replace time and chance with a ManualClock and a ScriptedRandom; the other played games run on
 * the real event loop, so they wait with a time limit.
 */
#include "click_label.h"
#include "helpfrm.h"
#include "manual_clock.h"
#include "scripted_random.h"
#include "square_panel.h"
#include "window_rig.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, OpensLaidOutWithEveryControlInItsPlace) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    EXPECT_EQ(w.windowTitle(), "Korvelin");
    EXPECT_EQ(w.size(), QSize(425, 371));
    // Equal minimum and maximum sizes keep the player from resizing the window, which the fixed
    // coordinates below count on.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowIcon().isNull());

    struct Place {
        QWidget* control;
        QRect box;
    };
    // Each box is x, y, width and height. The squares run clockwise: 0 at the top, 1 right, 2 at
    // the bottom, 3 left, with Command1 in the middle; the arrow keys rely on the same order.
    const Place places[] = {
        {w.shape1[0], {152, 16, 113, 105}},  {w.shape1[1], {264, 120, 113, 105}},
        {w.shape1[2], {152, 224, 113, 105}}, {w.shape1[3], {40, 120, 113, 105}},
        {w.Command1, {184, 152, 49, 41}},    {w.Label1, {16, 16, 129, 97}},
        {w.Label2, {280, 16, 89, 25}},       {w.speed, {376, 16, 25, 19}},
        {w.Label4, {376, 0, 25, 17}},        {w.congrat, {16, 336, 401, 33}},
    };
    for (const Place& place : places)
        EXPECT_EQ(place.control->geometry(), place.box) << place.control->metaObject()->className();

    EXPECT_EQ(w.Command1->text(), "Restart");
    EXPECT_EQ(w.Label2->text(), "Speed (1 - 20)");
    EXPECT_EQ(w.Label4->text(), "Help");
    EXPECT_EQ(w.speed->text(), "5");
    EXPECT_EQ(w.Label1->text(), "");
    EXPECT_EQ(w.congrat->text(), "");
    EXPECT_TRUE(w.Label1->wordWrap());
    // The braced list needs one element type, so Label4, whose own type differs, is cast to
    // QLabel.
    for (QLabel* label : {w.Label1, w.Label2, static_cast<QLabel*>(w.Label4), w.congrat}) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_FALSE(label->autoFillBackground());
    }
    EXPECT_EQ(w.pointer(), Pointer::Normal);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST(MainWindow, ShowsDimSquaresOnItsBackgroundPicture) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    const QImage shot = rig.window->grab().toImage();
    for (int square = 0; square < 4; ++square) {
        // The square's geometry is used directly as a position in the grab of the whole window, so
        // it must be in window coordinates. pixel() counts device pixels, so the two agree at a
        // scale factor of 1.
        const QPoint centre = rig.window->shape1[square]->geometry().center();
        // The mask drops the alpha byte that QRgb carries, leaving the red, green and blue to
        // compare.
        EXPECT_EQ(shot.pixel(centre) & 0xffffff, packed(dimColour(square))) << square;
    }
    // The picture covers the client area: the corner between the squares is not bare black.
    const QRgb corner = shot.pixel(400, 300);
    EXPECT_NE(corner & 0xffffff, 0u);
    EXPECT_LT(qGray(corner), 128) << "white text must stay readable on it";
}

TEST(MainWindow, FontsAreTheShippedFaceAndEveryFixedTextFits) {
    WindowRig rig;
    Form1& w = *rig.window;
    EXPECT_DOUBLE_EQ(w.Label1->font().pointSizeF(), 9.75);
    EXPECT_DOUBLE_EQ(w.Label2->font().pointSizeF(), 9.75);
    EXPECT_DOUBLE_EQ(w.Label4->font().pointSizeF(), 8);
    EXPECT_DOUBLE_EQ(w.congrat->font().pointSizeF(), 8);
    // QFontInfo reports the face the system really matched; font().family() would only repeat the
    // name that was asked for.
    const QString face = QFontInfo(w.Label1->font()).family();
    EXPECT_TRUE(face == "Liberation Sans" || face.contains("MS Sans Serif")) << face.toStdString();

    struct Text {
        QWidget* box;
        QString text;
        bool wraps;
    };
    // The messages carry two-digit scores because those need more room than one-digit ones. The
    // wraps flag says whether the text may break into lines, as in Label1, or has to fit on one.
    const Text texts[] = {
        {w.Label2, "Speed (1 - 20)", false},
        {w.Label4, "Help", false},
        {w.Label1, "Your go...", true},
        {w.Label1, "No!!  You scored 49. Try again to repeat the sequence.", true},
        {w.Label1, "Too slow!!  You scored 49. Try again to repeat the sequence.", true},
        {w.Label1, "Well done!!  You scored 50. You repeated the whole sequence.", true},
        {w.congrat, "Average (for a person with a small memory).", false},
        {w.congrat, "You are king (or queen) of this game.", false},
    };
    for (const Text& t : texts) {
        const QRect box(QPoint(0, 0), t.box->size());
        // boundingRect lays the text out from the top left of the box but may return a larger
        // rectangle: too long a line sticks out on the right, too many wrapped lines at the
        // bottom. Either makes contains() fail.
        const QRect needed =
            QFontMetrics(t.box->font())
                .boundingRect(box, Qt::AlignLeft | Qt::AlignTop | (t.wraps ? Qt::TextWordWrap : 0),
                              t.text);
        EXPECT_TRUE(box.contains(needed))
            << t.text.toStdString() << " needs " << needed.width() << "x" << needed.height();
    }
    // Flags of 0 give the unwrapped size. The button is 49 wide, so the text must stay under 45
    // pixels, which leaves room for the button's border.
    const QSize button = QFontMetrics(w.Command1->font()).size(0, w.Command1->text());
    EXPECT_LT(button.width(), w.Command1->width() - 4);
}

TEST(MainWindow, ClicksOnSquaresBeforeTheFirstRestartChangeNothing) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    for (SquarePanel* square : rig.window->shape1)
        rig.click(square);
    // Lets the event loop run for a while, so that a reaction delayed by a timer or a posted event
    // would show too.
    QTest::qWait(50);
    EXPECT_EQ(rig.game().level(), 0);
    EXPECT_EQ(rig.window->shape1[0]->colour(), QColor(packed(dimColour(0))));
    EXPECT_EQ(rig.window->Label1->text(), "");
}

// On the manual clock the window's playback runs only as the test moves time on, so the turn
// stays open for as long as the test needs.
// Level 1 of a game whose squares are all yellow, its turn open.
struct YellowTurn {
    YellowTurn() {
        if (!rig.started)
            return;
        rig.click(rig.window->Command1);
        // Moves the manual clock on until the turn opens, for at most 10 seconds of its time. If
        // the rig did not start or the turn never opens, open stays false, so a test needs to
        // assert just that one flag.
        open = clock.runUntil([&] { return rig.game().inputOpen(); }, 10'000);
    }

    // The order of these members matters: the rig gets pointers to the clock and the sequence, so
    // both must be built before it and destroyed after it.
    ManualClock clock;
    // The value 2 stands for the yellow square, shape1[2], which is why the tests on this turn
    // press that one.
    ScriptedRandom sequence{std::vector<int>{2, 2}};
    WindowRig rig{&clock, &sequence};
    bool open = false;
};

TEST(MainWindow, OnlyTheLeftButtonPressesASquare) {
    YellowTurn turn;
    ASSERT_TRUE(turn.open);
    WindowRig& rig = turn.rig;
    Form1& w = *rig.window;
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton}) {
        QTest::mouseClick(w.shape1[2], button);
        QTest::mouseDClick(w.shape1[2], button);
    }
    EXPECT_EQ(rig.game().replyCount(), 0);
    EXPECT_FALSE(w.shape1[2]->isLit());
    // Level 1 owes a single reply, so reaching level 2 proves that the square was the right one
    // and that the other buttons had left the turn open.
    rig.click(w.shape1[2]);
    EXPECT_EQ(rig.game().level(), 2);
}

// The press alone does nothing; the release decides, and only on the square pressed. The square
// holds the mouse from the press on, so it is told of a release off it too.
TEST(MainWindow, ASquareActsOnAClickNotOnAPressDraggedOff) {
    YellowTurn turn;
    ASSERT_TRUE(turn.open);
    WindowRig& rig = turn.rig;
    SquarePanel* square = rig.window->shape1[2];
    QTest::mousePress(square, Qt::LeftButton);
    EXPECT_FALSE(square->isLit()) << "acted on the press";
    // One point lies left of the square, the other below it. Each pass ends the press before it
    // outside the square and begins a new one, so the button is still down when the loop is done.
    for (const QPoint off : {QPoint(-5, 50), QPoint(50, square->height() + 5)}) {
        QTest::mouseRelease(square, Qt::LeftButton, {}, off);
        QTest::mousePress(square, Qt::LeftButton);
    }
    // Ends the press left over from the loop, again outside. The final press and release then
    // start from a square at rest and must count as one click.
    QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(-5, 50));
    EXPECT_EQ(rig.game().replyCount(), 0);
    EXPECT_FALSE(square->isLit());
    QTest::mousePress(square, Qt::LeftButton);
    QTest::mouseRelease(square, Qt::LeftButton);
    EXPECT_EQ(rig.game().level(), 2);
}

TEST(MainWindow, SpeedTextTypedInTheBoxSetsThePace) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    // The pace is 2100 ms divided by the speed: 2100 / 5 = 420.
    EXPECT_EQ(rig.game().Timer1().interval(), 420);
    EXPECT_EQ(rig.game().Timer2().interval(), 105);
    // With the old 5 selected, the first key replaces it; otherwise the new digits would join it.
    // Typing 13 passes through 1, and then 2100 / 13 = 161.5 gives 162.
    rig.window->speed->selectAll();
    QTest::keyClicks(rig.window->speed, "13");
    EXPECT_EQ(rig.game().Timer1().interval(), 162);
    // 567 is 3.5 times the rounded 162; taken from the unrounded quotient it would be 565.
    EXPECT_EQ(rig.game().Timer6().interval(), 567);
    QTest::keyClick(rig.window->speed, Qt::Key_Backspace);
    QTest::keyClick(rig.window->speed, Qt::Key_Backspace);
    EXPECT_EQ(rig.window->speed->text(), "");
    EXPECT_EQ(rig.game().Timer1().interval(), 2100) << "the 1 left on the way applied";
    // The 2 alone is a valid speed, but 25 is above 20, so the box falls back to 5 and the pace to
    // 420.
    QTest::keyClicks(rig.window->speed, "25");
    EXPECT_EQ(rig.window->speed->text(), "5");
    EXPECT_EQ(rig.game().Timer1().interval(), 420);
    // Timer2 was 105 at the start for the same speed of 5. Once the text has been changed it is
    // half of Timer1, 210, so the two expectations differ on purpose.
    EXPECT_EQ(rig.game().Timer2().interval(), 210);
}

TEST(MainWindow, LevelsPlayedWithTheMouseAtTopSpeedUntilAWrongClick) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    w.speed->setText("20");
    rig.click(w.Command1);
    // Level n owes n replies, sequence()[1] to sequence()[n]. The last of them raises the level
    // and clears Label1 within the click itself, so both are checked without waiting.
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(rig.waitForTurn()) << level;
        EXPECT_EQ(w.Label1->text(), "Your go...");
        EXPECT_EQ(w.pointer(), Pointer::Normal);
        for (int k = 1; k <= level; ++k)
            rig.click(w.shape1[rig.game().sequence()[k]]);
        EXPECT_EQ(rig.game().level(), level + 1);
        EXPECT_EQ(w.Label1->text(), "");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pointer() == Pointer::Busy; }, 5000));
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    // A line edit normally has a text cursor of its own, so the window's wait cursor would not
    // show over it unless it is set there too.
    EXPECT_EQ(w.speed->cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(rig.waitForTurn());
    // The next square round is sure to differ from the owed one; for example, 3 gives (3 + 1) % 4
    // = 0. The level is 4 by now, and the score counts the 3 completed.
    const int wrong = (rig.game().sequence()[1] + 1) % 4;
    rig.click(w.shape1[wrong]);
    EXPECT_EQ(w.Label1->text(), "No!!  You scored 3. Try again to repeat the sequence.");
    EXPECT_EQ(w.congrat->text(), "Getting better.");
    QTest::qWait(200); // past the light-off: the wrong square stays lit
    const Rgb lit = rig.game().colours()[wrong][1];
    EXPECT_EQ(w.shape1[wrong]->colour(), QColor(lit.red, lit.green, lit.blue));
}

// The loop held while the last flash of a level is lit, as a hiccup of the sound server holds
// it: the playback goes on from where it stood, and the turn opens after that one flash.
TEST(MainWindow, ALoopHeldDuringTheLastFlashStillOpensTheTurn) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    w.speed->setText("20");
    rig.click(w.Command1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.game().flashCount() == 1; }, 5000));
    QElapsedTimer held;
    held.start();
    // Spins without running the event loop, so no timer can fire. At speed 20 a flash comes every
    // 105 ms, so after 165 ms both the light-off and the next flash tick are overdue together.
    while (held.elapsed() < 165) {
    }
    ASSERT_TRUE(rig.waitForTurn(2000)) << "flashes shown: " << rig.game().flashCount();
    EXPECT_EQ(rig.game().flashCount(), 1);
    EXPECT_EQ(w.pointer(), Pointer::Normal);
    rig.click(w.shape1[rig.game().sequence()[1]]);
    EXPECT_EQ(rig.game().level(), 2);
}

TEST(MainWindow, DoubleClickOnTheLastOwedSquareCompletesTheLevel) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.window->speed->setText("20");
    rig.click(rig.window->Command1);
    ASSERT_TRUE(rig.waitForTurn());
    // Level 1 owes one square, so this is also the last. The level must rise by exactly one and
    // Label1 stay empty: the extra click may not be taken for a wrong reply.
    QTest::mouseDClick(rig.window->shape1[rig.game().sequence()[1]], Qt::LeftButton);
    EXPECT_EQ(rig.game().level(), 2);
    EXPECT_EQ(rig.window->Label1->text(), "");
}

TEST(MainWindow, HelpLabelOpensOneHelpWindow) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.click(rig.window->Label4);
    helpfrm* help = helpfrm::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    rig.click(rig.window->Label4);
    EXPECT_EQ(helpfrm::instance(), help);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<helpfrm*>(w) && w->isVisible(); }),
              1);
    help->close();
    // The instance goes away some time after close(), so the loop has to run. Waiting for it also
    // keeps this window out of the next test.
    EXPECT_TRUE(QTest::qWaitFor([] { return helpfrm::instance() == nullptr; }, 2000));
}

TEST(MainWindow, ClosingEndsTheGameAtOnce) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.click(rig.window->Command1);
    // Closes the window inside the delay before the first flash, while a timer is still counting.
    QTest::qWait(100);
    rig.window->close();
    // Closing drops the game but leaves the window object alive, so its squares can still be read
    // below; the game may no longer be used.
    EXPECT_EQ(rig.window->game(), nullptr);
    auto colours = [&] {
        std::vector<QColor> shown;
        for (SquarePanel* square : rig.window->shape1)
            shown.push_back(square->colour());
        return shown;
    };
    const auto atClose = colours();
    QTest::qWait(1200); // the first flash was due 840 ms after the restart
    EXPECT_EQ(colours(), atClose);
}

} // namespace
