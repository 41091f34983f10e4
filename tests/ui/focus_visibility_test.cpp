#include "board_focus.h"
#include "built_in_picture.h"
#include "contrast.h"
#include "manual_clock.h"
#include "window_rig.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

QRegion grown(const QRegion& shape, int by) {
    QRegion result;
    for (const QRect& rect : shape)
        result += rect.adjusted(-by, -by, by, by);
    return result;
}

// A control as the eye finds it in the window, and the band round its edge where a focus
// indicator shows.
struct Control {
    std::string name;
    QWidget* widget;
    QRegion shape;

    static constexpr int reach = 5;

    QRegion band() const { return grown(shape, reach) - grown(shape, -reach); }

    // The pixels just inside the control's outline.
    std::vector<QPoint> outline() const {
        std::vector<QPoint> points;
        for (const QRect& rect : shape)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (!shape.contains(QPoint(x - 1, y)) || !shape.contains(QPoint(x + 1, y)) ||
                        !shape.contains(QPoint(x, y - 1)) || !shape.contains(QPoint(x, y + 1)))
                        points.emplace_back(x, y);
        return points;
    }
};

// The window on the manual clock, so that nothing but the focus changes what it shows.
struct FocusRig {
    FocusRig() {
        Form1& w = *rig.window;
        // The board is the cross its squares make, Restart in the middle of it.
        const auto& squares = w.shape1;
        const QRegion board = QRegion(squares[0]->geometry().united(squares[2]->geometry())) +
                              squares[3]->geometry().united(squares[1]->geometry());
        controls = {{"Restart", w.Command1, QRegion(w.Command1->geometry())},
                    {"speed box", w.speed, QRegion(w.speed->geometry())},
                    {"board", w.board, board}};
    }

    QImage shot() const { return rig.window->grab().toImage(); }

    // Moves the focus on by key, as the player does.
    void tab() const { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    void tabTo(QWidget* widget) const {
        for (int step = 0; step < 4 && QApplication::focusWidget() != widget; ++step)
            tab();
    }

    ManualClock clock;
    WindowRig rig{&clock};
    std::vector<Control> controls;
};

int differences(const QImage& a, const QImage& b, const QRegion& where) {
    int count = 0;
    for (const QRect& rect : where& a.rect())
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The indicator is what changes round a control as it takes the keyboard focus. Where it
// changes a pixel by 3:1 or more it counts: it must run all the way round the control, and amount
// to a line two pixels wide.
TEST(FocusVisibility, EveryControlShowsItsKeyboardFocusAtThreeToOne) {
    FocusRig focus;
    ASSERT_TRUE(focus.rig.started);
    for (const Control& control : focus.controls) {
        focus.tabTo(control.widget);
        ASSERT_EQ(QApplication::focusWidget(), control.widget) << control.name;
        const QImage focused = focus.shot();
        focus.tab();
        const QImage unfocused = focus.shot();

        QRegion strong;
        for (const QRect& rect : control.band() & focused.rect())
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0)
                        strong += QRect(x, y, 1, 1);
        const std::vector<QPoint> outline = control.outline();
        int area = 0;
        for (const QRect& rect : strong)
            area += rect.width() * rect.height();
        EXPECT_GE(area, 2 * int(outline.size())) << control.name;
        const auto uncovered = std::count_if(outline.begin(), outline.end(), [&](QPoint point) {
            return !strong.intersects(
                QRect(point, point)
                    .adjusted(-Control::reach, -Control::reach, Control::reach, Control::reach));
        });
        EXPECT_EQ(uncovered, 0) << control.name << ": the indicator leaves gaps";
    }
}

// What the window shows round a control with the focus elsewhere: the background picture
// itself, wherever no other widget lies, and the control as a plain Qt one of its kind.
class UnfocusedLook {
public:
    explicit UnfocusedLook(const Form1& window)
        : window(window), picture(builtInPicture(QStringLiteral(":/background.png"))) {}

    // Pixels round the control that differ from the bare picture, where none of the window's
    // controls, squares or labels lies. There must be a good many to compare.
    int offPicture(const QImage& shot, const Control& control) const {
        QRegion bare = control.band() - control.shape;
        for (const QWidget* widget :
             std::initializer_list<const QWidget*>{window.Command1, window.speed, window.Label1,
                                                   window.Label2, window.Label4, window.congrat})
            bare -= widget->geometry();
        for (const SquarePanel* square : window.shape1)
            bare -= square->geometry();
        int area = 0;
        for (const QRect& rect : bare& shot.rect())
            area += rect.width() * rect.height();
        EXPECT_GT(area, 100) << control.name;
        return differences(shot, picture, bare);
    }

    // Pixels of the control that differ from a plain widget of its kind, size, font and text.
    template <typename Plain> static int offPlain(Plain* control) {
        Plain plain(control->text());
        plain.setFont(control->font());
        plain.setPalette(control->palette());
        plain.resize(control->size());
        const QImage shown = control->grab().toImage();
        const QImage alone = plain.grab().toImage();
        return differences(shown, alone, shown.rect());
    }

private:
    const Form1& window;
    QImage picture;
};

// A mouse player never moves the focus by key and sees the window as it always was; once the
// focus has gone on by key, a control it left looks as it did before it came.
TEST(FocusVisibility, TheUnfocusedLookStaysAsItWas) {
    FocusRig focus;
    ASSERT_TRUE(focus.rig.started);
    Form1& w = *focus.rig.window;
    const UnfocusedLook look(w);
    auto expectUnchanged = [&](const std::string& when) {
        const QImage shot = focus.shot();
        for (const Control& control : focus.controls)
            if (control.widget != QApplication::focusWidget() ||
                !w.testAttribute(Qt::WA_KeyboardFocusChange)) {
                EXPECT_EQ(look.offPicture(shot, control), 0) << control.name << ", " << when;
            }
        if (QApplication::focusWidget() != w.Command1) {
            EXPECT_EQ(UnfocusedLook::offPlain(w.Command1), 0) << "Restart, " << when;
        }
        if (QApplication::focusWidget() != w.speed) {
            EXPECT_EQ(UnfocusedLook::offPlain(w.speed), 0) << "the speed box, " << when;
        }
    };
    expectUnchanged("at start-up");
    focus.rig.click(w.Command1);
    ASSERT_EQ(QApplication::focusWidget(), w.Command1);
    expectUnchanged("after a click on Restart");
    for (int step = 1; step <= 4; ++step) {
        focus.tab();
        expectUnchanged("after Tab " + std::to_string(step));
    }
}

} // namespace
