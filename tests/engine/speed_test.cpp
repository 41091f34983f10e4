#include "game_rig.h"
#include "intervals.h"
#include "speed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string show(const Intervals& i) {
    return std::to_string(i.timer1) + " " + std::to_string(i.timer2) + " " +
           std::to_string(i.timer3) + " " + std::to_string(i.timer4) + " " +
           std::to_string(i.timer5) + " " + std::to_string(i.timer6);
}

TEST(Speed, StartUpSetsTheStartUpIntervalsFromFive) {
    GameRig rig;
    EXPECT_EQ(show(rig.game.intervals()), "420 105 420 9 9 1040");
}

struct SpeedCase {
    std::string text;
    std::string intervals; // Timer1 to Timer6
};

void PrintTo(const SpeedCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class SpeedChange : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedChange, TypedSpeedSetsTheChangeIntervals) {
    GameRig rig;
    rig.view.type(GetParam().text);
    EXPECT_EQ(show(rig.game.intervals()), GetParam().intervals);
    EXPECT_EQ(rig.view.speed, GetParam().text);
}

// Halves go to the even neighbour, computed on the exact decimal value: 2100 / 2.24 is
// exactly 937.5, which a double would see as 937.49...
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedChange,
    testing::Values(
        SpeedCase{"10", "210 105 105 9 9 735"}, SpeedCase{"13", "162 81 81 7 7 567"},
        SpeedCase{"20", "105 52 52 4 4 368"}, SpeedCase{"2.5", "840 420 420 35 35 2940"},
        SpeedCase{"1", "2100 1050 1050 88 88 7350"}, SpeedCase{"8", "262 131 131 11 11 917"},
        SpeedCase{"4.8", "438 219 219 18 18 1533"}, SpeedCase{"2.24", "938 469 469 39 39 3283"},
        SpeedCase{"4,8", "438 219 219 18 18 1533"}, SpeedCase{" +12. ", "175 88 88 7 7 612"},
        SpeedCase{"19.999999999999999", "105 52 52 4 4 368"},
        SpeedCase{"1.0000000000000000", "2100 1050 1050 88 88 7350"},
        SpeedCase{"12.0000000000000000", "175 88 88 7 7 612"},
        SpeedCase{"0000000000000000012", "175 88 88 7 7 612"},
        // 4200 / 211 lies between these two, where 2100 / S
        // is exactly 105.5: only their 24th digit tells.
        SpeedCase{"19.90521327014218009478673", "105 52 52 4 4 368"},
        SpeedCase{"19.90521327014218009478672", "106 53 53 4 4 371"}));

// Text that is not a speed from 1 to 20 is replaced by "5", and the replacement sets the
// intervals of speed 5 as a typed 5 would.
class SpeedReplaced : public testing::TestWithParam<std::string> {};

TEST_P(SpeedReplaced, ByFive) {
    GameRig rig;
    rig.view.type("10");
    rig.view.type(GetParam());
    EXPECT_EQ(rig.view.speed, "5");
    EXPECT_EQ(show(rig.game.intervals()), "420 210 210 18 18 1470");
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedReplaced,
                         testing::Values("25", "0", "0.5", "0.9", "20.1", "20.000000000000001",
                                         "-5", "-0", "abc", "1e3", "nan", "inf", "0x10", "5 5",
                                         "1.2.3", "\xef\xbc\x95", "1234567890123456",
                                         "20.0000000000000000000001", "00000000000000000021", "5\n",
                                         "++5"));

// While the text is empty or only the start of a number, the player is still typing.
class SpeedIncomplete : public testing::TestWithParam<std::string> {};

TEST_P(SpeedIncomplete, ChangesNothing) {
    GameRig rig;
    rig.view.type("10");
    rig.view.type(GetParam());
    EXPECT_EQ(rig.view.speed, GetParam());
    EXPECT_EQ(show(rig.game.intervals()), "210 105 105 9 9 735");
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedIncomplete,
                         testing::Values("", " ", "\t", "+", "-", ".", ",", "-.", "+,", " - "));

TEST(Speed, EachDigitTypedAppliesItsValue) {
    GameRig rig;
    rig.view.type("1");
    EXPECT_EQ(rig.game.Timer1().interval(), 2100);
    rig.view.type("15");
    EXPECT_EQ(show(rig.game.intervals()), "140 70 70 6 6 490");
}

TEST(Speed, ReadingKeepsTheExactDecimalValue) {
    const SpeedReading reading = readSpeed("007.2500");
    ASSERT_EQ(reading.kind, SpeedReading::Valid);
    EXPECT_EQ(reading.speed.whole, "7");
    EXPECT_EQ(reading.speed.fraction, "25");
}

TEST(Speed, TypingDuringTheTurnPostponesTheTimeOut) {
    GameRig rig;
    rig.game.Command1_Click();
    const std::int64_t opened = rig.runToTurn();
    rig.clock.advance(1000);
    rig.view.type("5"); // unchanged text: no change reported, nothing restarts
    rig.view.type("6");
    const std::int64_t typed = rig.clock.now();
    rig.clock.runUntil([&] { return !rig.game.inputOpen(); }, 100'000);
    EXPECT_EQ(rig.clock.now(), typed + changeIntervals({"6", ""}).timer6);
    EXPECT_GT(rig.clock.now(), opened + 1040);
}

} // namespace
