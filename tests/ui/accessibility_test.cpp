#include "board_focus.h"
#include "window_rig.h"

#include <QAccessible>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

TEST(Accessibility, EveryControlHasANameAndARole) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    struct Control {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const Control controls[] = {
        {w.shape1[0], QAccessible::Button, "Red, top"},
        {w.shape1[1], QAccessible::Button, "Blue, right"},
        {w.shape1[2], QAccessible::Button, "Yellow, bottom"},
        {w.shape1[3], QAccessible::Button, "Green, left"},
        {w.Command1, QAccessible::Button, "Restart"},
        {w.speed, QAccessible::EditableText, "Speed, 1 to 20"},
        {w.Label4, QAccessible::Link, "Help"},
        {w.Label2, QAccessible::StaticText, "Speed, 1 to 20"},
    };
    for (const Control& control : controls) {
        QAccessibleInterface* face = accessible(control.widget);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), control.role) << control.name.toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), control.name);
    }
    for (int square = 0; square < 4; ++square)
        EXPECT_TRUE(accessible(w.shape1[square])
                        ->text(QAccessible::Description)
                        .contains(QStringList{"Up", "Right", "Down", "Left"}[square]));
    EXPECT_TRUE(accessible(w.board)->text(QAccessible::Description).contains("arrow keys"));
    EXPECT_EQ(accessible(&w)->text(QAccessible::Name), "Korvelin");
}

// Debian's speech settings read brackets, dashes, colons and an ellipsis out by name: "Speed left
// paren 1 dash 20 right paren". What a screen reader says of a control reads as words.
TEST(Accessibility, NamesAndDescriptionsReadAsWords) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    const QWidget* controls[] = {w.shape1[0], w.shape1[1], w.shape1[2], w.shape1[3], w.Command1,
                                 w.speed,     w.Label2,    w.Label4,    w.board};
    for (const QWidget* control : controls)
        for (QAccessible::Text text : {QAccessible::Name, QAccessible::Description}) {
            const QString said = accessible(const_cast<QWidget*>(control))->text(text);
            for (const char* mark : {"(", ")", "-", ":", ";", "..."})
                EXPECT_FALSE(said.contains(QLatin1String(mark)))
                    << said.toStdString() << " holds " << mark;
        }
    EXPECT_TRUE(accessible(w.speed)->text(QAccessible::Description).contains("speech time"))
        << "a listener learns that a slower speed gives the speech time";
    EXPECT_EQ(w.Label2->text(), "Speed (1 - 20)") << "the caption shown stays";
}

// Orca says a text box's selection as it hears of it, and the box with its selection again as it
// hears of the focus: Tab into the speed box must tell of the focus first, so "selected" is said
// once. Qt tells the accessibility bridge of the focus just after the application's focusChanged,
// and of a selection as the box's selectionChanged. The text is selected all the same.
TEST(Accessibility, TabIntoTheSpeedBoxTellsOfTheFocusBeforeTheSelection) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    std::vector<std::string> told;
    // Told of by pointer alone: the window may be half taken down when its controls lose the focus.
    QLineEdit* const speed = w.speed;
    QObject::connect(qApp, &QApplication::focusChanged, speed,
                     [&told, speed](QWidget*, QWidget* now) {
                         if (now == speed)
                             told.push_back("focus");
                     });
    QObject::connect(speed, &QLineEdit::selectionChanged, speed, [&told, speed] {
        if (speed->hasSelectedText())
            told.push_back("selection");
    });
    for (QWidget* from : std::initializer_list<QWidget*>{w.board, w.Command1}) {
        from->setFocus(Qt::OtherFocusReason);
        w.speed->deselect();
        told.clear();
        QTest::keyClick(from, from == w.board ? Qt::Key_Backtab : Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.speed);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.speed->selectedText(), "5") << "the text is selected on Tab";
        EXPECT_EQ(told, (std::vector<std::string>{"focus", "selection"}));
    }
}

// The events themselves reach assistive technologies over AT-SPI; the test under Xvfb listens
// for them. Here the same facts are read through the interfaces.
TEST(Accessibility, FlashesStatusAndRatingCanBeFollowed) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& w = *rig.window;
    rig.click(w.Command1);
    QTest::qWait(100); // past the opening chase
    const int first = rig.game().sequence()[1];
    EXPECT_TRUE(QTest::qWaitFor([&] { return accessible(w.shape1[first])->state().checked; }, 3000))
        << "the flash of square " << first << " was not exposed";
    ASSERT_TRUE(rig.waitForTurn());
    EXPECT_FALSE(accessible(w.shape1[first])->state().checked) << "dark again at the turn";
    EXPECT_EQ(accessible(w.Label1)->text(QAccessible::Name), "Your go...");
    w.speed->setText("20");

    // A game over through the press action a screen reader offers.
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(rig.waitForTurn());
        for (int k = 1; k <= level; ++k)
            accessible(w.shape1[rig.game().sequence()[k]])
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
    }
    ASSERT_TRUE(rig.waitForTurn());
    const int wrong = (rig.game().sequence()[1] + 1) % 4;
    accessible(w.shape1[wrong])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(accessible(w.shape1[wrong])->state().checked);
    EXPECT_EQ(accessible(w.Label1)->text(QAccessible::Name),
              "No!!  You scored 3. Try again to repeat the sequence.");
    EXPECT_EQ(accessible(w.congrat)->text(QAccessible::Name), "Getting better.");
}

} // namespace
