#include "event_pump.h"
#include "helpfrm.h"
#include "resident_memory.h"
#include "window_rig.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Help windows in existence, shown or not yet deleted.
int helpWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<helpfrm*>(widget) != nullptr;
    return count;
}

bool becomesActive(QWidget* window) {
    return runEventsUntil([window] { return QApplication::activeWindow() == window; }, 5000);
}

// A player who reads the help over and over: opened with the "Help" label or F1, opened again
// while it is open, closed with Escape or its Close button. Memory taken by one opening and
// closing that is never given back would show as growth over the hundreds of them.
TEST(HelpWindowSoak, AThousandOpeningsShowOneWindowAtATimeAndKeepMemoryFlat) {
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    Form1& main = *rig.window;
    constexpr long marginKilobytes = 1024;
    long afterHundred = -1;

    for (int opening = 1; opening <= 1000; ++opening) {
        ASSERT_TRUE(becomesActive(&main)) << "opening " << opening;
        const bool byKey = opening % 2 == 0;
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        else
            rig.click(main.Label4);
        helpfrm* help = helpfrm::instance();
        ASSERT_NE(help, nullptr) << "opening " << opening;
        ASSERT_TRUE(becomesActive(help)) << "opening " << opening;
        EXPECT_TRUE(help->isVisible());

        // Asked for again while it is open, the same window comes to the front.
        if (opening % 3 == 0) {
            rig.click(main.Label4);
            EXPECT_EQ(helpfrm::instance(), help) << "opening " << opening;
            ASSERT_TRUE(becomesActive(help)) << "opening " << opening;
        }
        ASSERT_EQ(helpWindows(), 1) << "opening " << opening;

        if (opening % 4 < 2)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(help->Command1, Qt::LeftButton);
        ASSERT_TRUE(runEventsUntil([] { return helpWindows() == 0; }, 5000))
            << "opening " << opening << " left its window behind";
        EXPECT_EQ(helpfrm::instance(), nullptr);
        main.activateWindow();

        if (opening == 100)
            afterHundred = residentKilobytes();
    }
    const long atEnd = residentKilobytes();
    ASSERT_GT(afterHundred, 0) << "no VmRSS in /proc/self/status";
    RecordProperty("resident_kB_after_100", std::to_string(afterHundred));
    RecordProperty("resident_kB_after_1000", std::to_string(atEnd));
    EXPECT_LE(atEnd - afterHundred, marginKilobytes)
        << "resident memory " << afterHundred << " kB after 100 openings, " << atEnd
        << " kB after 1000";
}

} // namespace
