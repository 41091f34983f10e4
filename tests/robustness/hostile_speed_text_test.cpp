#include "invariants.h"
#include "window_rig.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

int halfEven(int numerator, int denominator) {
    int quotient = numerator / denominator;
    const int twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1))
        ++quotient;
    return quotient;
}

// The two sets a speed from 1 to 20 gives, from its flash interval: the one the window applies
// as it starts, and the one every change of the speed text applies.
Intervals startupSet(int t1) {
    const int t2 = halfEven(t1, 4);
    return {t1, t2, t1, halfEven(t2, 12), halfEven(t2, 12), 2 * t1 + 200};
}
Intervals changeSet(int t1) {
    const int t2 = halfEven(t1, 2);
    return {t1, t2, t2, halfEven(t2, 12), halfEven(t2, 12), halfEven(7 * t1, 2)};
}
// The main window, with every change of its speed box checked as it happens: after each one the
// game's intervals must be a set that some speed gives.
class SpeedBox : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started);
        QObject::connect(rig.window->speed, &QLineEdit::textChanged, rig.window.get(), [this] {
            ++changes;
            const Intervals now = rig.game().intervals();
            if (!isSomeSpeedsSet(now))
                strays.push_back(now);
        });
    }

    void TearDown() override {
        for (const Intervals& stray : strays)
            ADD_FAILURE() << "intervals" << shownIntervals(stray) << " are no speed's set";
    }

    QLineEdit& box() const { return *rig.window->speed; }
    Intervals intervals() const { return rig.game().intervals(); }

    WindowRig rig;
    int changes = 0;
    std::vector<Intervals> strays;
};

TEST_F(SpeedBox, StartsWithTheStartUpSetOfSpeedFive) {
    EXPECT_EQ(box().text(), "5");
    EXPECT_EQ(intervals(), startupSet(420));
}

// Each key typed is one change of the text, applied at once.
TEST_F(SpeedBox, TypedTextSetsTheIntervalsKeyByKey) {
    struct Step {
        const char* keys;
        const char* text;
        Intervals intervals;
    };
    // clang-format off
    const Step steps[] = {
        {"\b",       "",     startupSet(420)}, // nothing to read yet: the start-up set stays
        {"1",        "1",    changeSet(2100)},
        {"2",        "12",   changeSet(175)},
        {".",        "12.",  changeSet(175)},
        {"5",        "12.5", changeSet(168)},
        {"\b\b\b\b", "",     changeSet(2100)}, // the "1" left on the way back applied
        {" ",        " ",    changeSet(2100)},
        {"-",        " -",   changeSet(2100)},
        {"3",        "5",    changeSet(420)},  // below one
        {"\b2",      "2",    changeSet(1050)},
        {"1",        "5",    changeSet(420)},  // above twenty
    };
    // clang-format on
    box().setFocus();
    for (const Step& step : steps) {
        for (const char* key = step.keys; *key; ++key) {
            if (*key == '\b')
                QTest::keyClick(&box(), Qt::Key_Backspace);
            else
                QTest::keyClicks(&box(), QString(QLatin1Char(*key)));
        }
        EXPECT_EQ(box().text(), step.text) << "after typing " << step.keys;
        EXPECT_EQ(intervals(), step.intervals) << "after typing " << step.keys;
    }
}

enum class Route { Clipboard, Insert };

void PrintTo(Route route, std::ostream* out) {
    *out << (route == Route::Clipboard ? "pasted" : "inserted");
}

// Text handed to the box whole, over "8" selected, as a paste puts it there.
struct HostileText {
    std::string name;
    QString text;
    // What the box holds afterwards, and the flash interval of the change set then in force.
    QString box;
    int t1;
};

void PrintTo(const HostileText& hostile, std::ostream* out) {
    *out << hostile.name;
}

// A megabyte; the box keeps no more than its maximum length of 32767 characters of it.
QString megabyteOf(QChar c) {
    return QString(1 << 20, c);
}
QString boxFull(const QString& start, QChar rest) {
    return start + QString(32767 - start.size(), rest);
}

constexpr int eight = 262; // 2100 / 8, a half rounded to even
constexpr int five = 420;

const std::vector<HostileText>& hostileTexts() {
    static const std::vector<HostileText> texts{
        {"MegabyteOfDigits", megabyteOf('1'), "5", five},
        {"MegabyteOfBlanks", megabyteOf(' '), boxFull("", ' '), eight},
        {"NumberBeforeAMegabyteOfBlanks", "12" + megabyteOf(' '), boxFull("12", ' '), 175},
        {"ControlCharacter", QStringLiteral("1\x01"), "5", five},
        {"NulCharacter", QStringLiteral("1") + QChar(0) + QStringLiteral("2"), "5", five},
        {"EscapeSequence", QStringLiteral("\x1b[2J12"), "5", five},
        {"LineBreak", QStringLiteral("12\n"), "5", five},
        {"Tabs", QStringLiteral("\t12\t"), QStringLiteral("\t12\t"), 175},
        {"RightToLeftMarkBefore", QStringLiteral("\u200f12"), "5", five},
        {"RightToLeftMarkAfter", QStringLiteral("12\u200f"), "5", five},
        {"RightToLeftOverride", QStringLiteral("\u202e21\u202c"), "5", five},
        {"FullWidthDigits", QStringLiteral("\uff11\uff12"), "5", five},
        {"ArabicIndicDigits", QStringLiteral("\u0661\u0662"), "5", five},
        {"DigitOutsideTheBasicPlane", QString::fromUcs4(U"\U0001D7D9"), "5", five},
        {"LoneSurrogate", QString(QChar(0xd800)), "5", five},
        {"Nothing", "", "", eight},
        {"Blank", " ", " ", eight},
        {"Minus", "-", "-", eight},
        {"Plus", "+", "+", eight},
        {"Point", ".", ".", eight},
        {"Comma", ",", ",", eight},
        {"SignAndPoint", " -.", " -.", eight},
        {"NumberInBlanks", "  12.5  ", "  12.5  ", 168},
        {"CommaNumberAfterATab", "\t2,5", "\t2,5", 840},
        {"FifteenWholeDigits", "000000000000012", "000000000000012", 175},
        {"SixteenWholeDigits", "0000000000000012", "0000000000000012", 175},
        {"FifteenFractionDigits", "1.000000000000001", "1.000000000000001", 2100},
        {"SixteenFractionDigits", "1.0000000000000001", "1.0000000000000001", 2100},
        {"ThousandWholeDigits", QString(998, u'0') + "12", QString(998, u'0') + "12", 175},
        {"TwentyExactly", "20.000000000000000", "20.000000000000000", 105},
        {"JustAboveTwenty", "20.000000000000001", "5", five},
    };
    return texts;
}

class HostileSpeedText : public SpeedBox,
                         public testing::WithParamInterface<std::tuple<Route, HostileText>> {
protected:
    void hand(const QString& text) {
        box().selectAll();
        if (std::get<Route>(GetParam()) == Route::Clipboard) {
            QGuiApplication::clipboard()->setText(text);
            box().paste();
        } else {
            box().insert(text);
        }
    }
};

TEST_P(HostileSpeedText, IsKeptWhileANumberMayFollowOrReplacedByFive) {
    const HostileText& hostile = std::get<HostileText>(GetParam());
    box().setText("8");
    ASSERT_EQ(intervals(), changeSet(eight));
    const int before = changes;

    QElapsedTimer took;
    took.start();
    hand(hostile.text);
    const qint64 handing = took.elapsed();
    bool ticked = false;
    QTimer::singleShot(0, rig.window.get(), [&] { ticked = true; });

    // Qt's generous bounds only: a hang, not a slow machine, must fail this.
    EXPECT_LT(handing, 2000) << "the box took " << handing << " ms over it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000)) << "the event loop stalled";
    EXPECT_EQ(box().text().size(), hostile.box.size());
    EXPECT_TRUE(box().text() == hostile.box)
        << "the box holds " << box().text().left(40).toStdString();
    EXPECT_EQ(intervals(), changeSet(hostile.t1)) << "intervals" << shownIntervals(intervals());
    EXPECT_GT(changes, before) << "the box did not change";
}

std::string hostileName(const testing::TestParamInfo<HostileSpeedText::ParamType>& info) {
    return std::string(std::get<Route>(info.param) == Route::Clipboard ? "Pasted" : "Inserted") +
           std::get<HostileText>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(, HostileSpeedText,
                         testing::Combine(testing::Values(Route::Clipboard, Route::Insert),
                                          testing::ValuesIn(hostileTexts())),
                         hostileName);

// A megabyte pasted in the middle of a playback changes the pace and nothing else: the turn
// still comes, and the player's answer still counts.
TEST_F(SpeedBox, MegabytePastedDuringAPlaybackLeavesTheGamePlayable) {
    rig.click(rig.window->Command1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.game().Timer1().isEnabled(); }, 5000));
    QGuiApplication::clipboard()->setText(megabyteOf('9'));
    box().selectAll();
    box().paste();
    EXPECT_EQ(box().text(), "5");
    ASSERT_TRUE(rig.waitForTurn());
    rig.click(rig.window->shape1[rig.game().sequence()[1]]);
    EXPECT_EQ(rig.game().level(), 2);
    EXPECT_EQ(intervals(), changeSet(five));
}

} // namespace
