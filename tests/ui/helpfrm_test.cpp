#include "contrast.h"
#include "helpfrm.h"
#include "window_rig.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The help window's text as a player must see it, every line ended, the last one too.
QStringList helpLines() {
    QFile file(QStringLiteral(KORVELIN_HELP_TEXT));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KORVELIN_HELP_TEXT;
    return QString::fromUtf8(file.readAll()).split('\n');
}

void closeHelp() {
    if (helpfrm* help = helpfrm::instance())
        help->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return helpfrm::instance() == nullptr; }, 2000));
}

TEST(HelpWindow, ShowsTheRulesAndVersionEveryTimeItOpens) {
    for (int opening = 0; opening < 2; ++opening) {
        helpfrm* help = helpfrm::showHelp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->windowTitle(), "Help");
        EXPECT_EQ(help->size(), QSize(439, 290));
        EXPECT_EQ(help->minimumSize(), help->maximumSize());
        EXPECT_FALSE(help->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(help->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(help->isModal());
        EXPECT_EQ(help->Text1->toPlainText().split('\n'), helpLines());
        EXPECT_EQ(help->Text1->geometry(), QRect(8, 0, 425, 249));
        EXPECT_EQ(help->Command1->text(), "Close");
        EXPECT_EQ(help->Command1->geometry(), QRect(328, 256, 89, 25));
        EXPECT_EQ(help->Label1->text(), "Version 1.2");
        EXPECT_EQ(help->Label1->geometry(), QRect(8, 256, 129, 17));
        QTest::mouseClick(help->Command1, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return helpfrm::instance() == nullptr; }, 2000));
    }
}

TEST(HelpWindow, TextScrollsButCannotBeEdited) {
    helpfrm* help = helpfrm::showHelp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(help->Text1->verticalScrollBar()->isVisible());
    help->Text1->setFocus();
    QTest::keyClicks(help->Text1, "xyz");
    QTest::keyClick(help->Text1, Qt::Key_Delete);
    EXPECT_EQ(help->Text1->toPlainText().split('\n'), helpLines());
    closeHelp();
}

// A screen reader reads the text line by line and word by word as a caret moves through it, and
// a sighted keyboard player sees which control has the keys.
TEST(HelpWindow, TheTextIsReadByCaretAndShowsItsFocus) {
    helpfrm* help = helpfrm::showHelp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QPlainTextEdit* text = help->Text1;
    // Round by Tab and back, as a keyboard player comes to it.
    for (int step = 0; step == 0 || (QApplication::focusWidget() != text && step < 4); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), text);
    const QImage focused = help->grab().toImage();
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Down);
    EXPECT_EQ(text->textCursor().blockNumber(), 2) << "Down moves a line";
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().positionInBlock(), 4) << "Ctrl+Right moves a word";
    EXPECT_EQ(text->toPlainText().split('\n'), helpLines());

    QTest::keyClick(text, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), text);
    const QImage unfocused = help->grab().toImage();
    // The band two pixels wide along the box's edge, inside the window.
    const QRect box = text->geometry();
    int strong = 0, band = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int fromEdge =
                std::min({x - box.left(), box.right() - x, y - box.top(), box.bottom() - y});
            if (fromEdge > 1)
                continue;
            ++band;
            strong += contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0;
        }
    EXPECT_EQ(strong, band) << "the focus shows all round the box at 3:1";
    closeHelp();
}

// Out of the task bar by its window-manager state (the desktop tests read it), not as a tool
// window, which window managers keep above the board.
TEST(HelpWindow, IsAWindowOfItsOwnAndOpensOnlyOnce) {
    helpfrm* first = helpfrm::showHelp();
    helpfrm* again = helpfrm::showHelp();
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(first->parentWidget(), nullptr) << "it may outlive the main window";
    closeHelp();
}

TEST(HelpWindow, GameGoesOnWhileItIsOpen) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.window->speed->setText("20");
    rig.click(rig.window->Label4);
    ASSERT_NE(helpfrm::instance(), nullptr);
    rig.click(rig.window->Command1);
    ASSERT_TRUE(rig.waitForTurn());
    rig.click(rig.window->shape1[rig.game().sequence()[1]]);
    EXPECT_EQ(rig.game().level(), 2);
    closeHelp();
}

// The program's own loop: the help window outlives the main window, and the program ends
// when the last of them closes.
TEST(HelpWindow, OutlivesTheMainWindowAndTheProgramEndsWithIt) {
    QtTimerFactory timers;
    MersenneRandom random;
    auto* window = new Form1(WindowRig::programDirectory(), timers, random,
                             std::make_unique<SoundPlayer>(WindowRig::programDirectory()));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Form1> main = window;
    bool helpStillOpen = false;
    bool helpClosed = false;
    QTimer::singleShot(0, [&] {
        window->Form_Load();
        QTest::mouseClick(window->Label4, Qt::LeftButton);
        window->close();
    });
    QTimer::singleShot(300, [&] {
        helpStillOpen = main.isNull() && helpfrm::instance() && helpfrm::instance()->isVisible();
        if (helpfrm::instance()) {
            helpfrm::instance()->close();
            helpClosed = true;
        }
    });
    QTimer watchdog;
    bool timedOut = false;
    watchdog.callOnTimeout([&] {
        timedOut = true;
        QApplication::quit();
    });
    watchdog.start(5000);
    QApplication::exec();
    EXPECT_TRUE(helpStillOpen);
    EXPECT_TRUE(helpClosed);
    EXPECT_FALSE(timedOut) << "the program did not end when its last window closed";
}

} // namespace
