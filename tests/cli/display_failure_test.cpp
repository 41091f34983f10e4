/*
 * Feeds the display failure functions with recorded messages, options and display names, and
 * compares the one line they produce, so no display is needed. The first tables cover a failed
 * start and a failure while running, where a missing line means that the display is not to blame.
 * The remaining tests cover a start without screens, the order of platforms and the choice of
 * display names. The tables share onSeven, so their expected lines speak of :7 and wayland-0
 * unless a case brings its own names.
 */
#include "display_failure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The words Qt 6.4 uses when nothing listens on the X display.
const std::vector<HeldMessage> xRefusedByQt{
    {QtWarningMsg, "qt.qpa.xcb", "could not connect to display :7"},
    {QtWarningMsg, "qt.qpa.plugin",
     R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)"}};
// Serves two purposes: as familiar wording it adds nothing to the expected line, and the
// NoSuchPlugin case expects the list "wayland, xcb" to be taken from its end.
const QString allFailed = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
    "wayland, xcb.\n");

const DisplayNames onSeven{QStringLiteral(":7"), QStringLiteral("wayland-0")};

// One failed start: the platforms tried in order, the display names, the messages held back until
// then, the fatal text, and the line expected from them.
struct Start {
    const char* name;
    QStringList tried;
    DisplayNames names;
    std::vector<HeldMessage> held;
    QString fatal;
    QString line;
};

// Googletest calls this to show a parameter, which makes a failure name its case instead of
// dumping the bytes of the struct.
void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

// Each platform tried gives one clause, and clauses are joined by "; ". Familiar wording from Qt
// is dropped, while anything else is quoted in brackets, held messages first and the fatal text
// last. So "no X server at :7" and "Qt gave up." end as "(Qt: no X server at :7; Qt gave up.)".
// Only the first line of a text is quoted: "EGL error\nmore" gives "EGL error".
std::vector<Start> starts() {
    return {
        {"XRefusedInQtsWords",
         {"xcb"},
         onSeven,
         xRefusedByQt,
         allFailed,
         "cannot open the X display :7"},
        {"XRefusedInOtherWords",
         {"xcb"},
         onSeven,
         {{QtWarningMsg, "qt.qpa.xcb", "no X server at :7"}},
         "Qt gave up.",
         "cannot open the X display :7 (Qt: no X server at :7; Qt gave up.)"},
        {"XRefusedInSilence",
         {"xcb"},
         onSeven,
         {},
         "Something fatal",
         "cannot open the X display :7 (Qt: Something fatal)"},
        {"NoXDisplayNamed",
         {"xcb"},
         {{}, "wayland-0"},
         {},
         "no display",
         "cannot open an X display: DISPLAY is not set (Qt: no display)"},
        {"WaylandThenX",
         {"wayland", "xcb"},
         {":7", "bogus"},
         {{QtWarningMsg, "default", "Failed to create wl_display (No such file or directory)"},
          xRefusedByQt[0]},
         allFailed,
         "cannot open the Wayland display bogus; cannot open the X display :7"},
        {"WaylandInOtherWords",
         {"wayland"},
         {":7", "bogus"},
         {{QtCriticalMsg, "qt.qpa.wayland", "compositor not found"}},
         "fatal",
         "cannot open the Wayland display bogus (Qt: compositor not found; fatal)"},
        {"NoSuchPlugin",
         {"junk"},
         onSeven,
         {{QtWarningMsg, "qt.qpa.plugin", R"(Could not find the Qt platform plugin "junk" in "")"}},
         allFailed,
         R"(there is no Qt platform plugin "junk" (there are: wayland, xcb))"},
        {"OtherPluginsOwnFatal",
         {"eglfs"},
         onSeven,
         {},
         "Could not find DRM device!",
         R"(the Qt platform plugin "eglfs" did not start (Qt: Could not find DRM device!))"},
        // Neither detail nor the program's own warnings are Qt's account of the failure.
        {"DetailLeftOut",
         {"minimalegl"},
         onSeven,
         {{QtDebugMsg, "qt.qpa.plugin", "Attempting to load"},
          {QtInfoMsg, "qt", "info"},
          {QtWarningMsg, "korvelin.display", "the program's own"}},
         "EGL error\nmore",
         R"(the Qt platform plugin "minimalegl" did not start (Qt: EGL error))"},
    };
}

class StartFailure : public testing::TestWithParam<Start> {};

TEST_P(StartFailure, NamesTheDisplayInOneLine) {
    const Start& start = GetParam();
    const QString line = startFailure(start.tried, start.names, start.held, start.fatal);
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(line.toStdString(), start.line.toStdString());
    // Holds for every case, also where the fatal text itself has line breaks.
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartFailure, testing::ValuesIn(starts()),
                         [](const auto& info) { return std::string(info.param.name); });

// One fatal or warning text met while running, with whether the connection was found broken. An
// empty line means that the text is not put down to the display.
struct Moment {
    const char* name;
    QString platform;
    QString text;
    bool connectionBroken;
    std::optional<QString> line;
};

void PrintTo(const Moment& run, std::ostream* out) {
    *out << run.name;
}

// Either sign is enough on Wayland: the familiar wording counts even with connectionBroken false,
// and unfamiliar wording counts when it is true. With neither, as for "ASSERT: x", there is no
// line. The platform matters too, since the X11 wording under offscreen gives none.
std::vector<Moment> runs() {
    // The full line for familiar wording. Other wording adds its first line, so "X server
    // gone\nsecond line" appends " (Qt: X server gone)".
    const QString xLost = QStringLiteral("lost the connection to the X display :7");
    const QString waylandLost =
        QStringLiteral("lost the connection to the Wayland display wayland-0");
    return {
        {"XLostInQtsWords", "xcb", "The X11 connection broke (error 1). Did the X11 server die?",
         true, xLost},
        {"XLostInOtherWords", "xcb", "X server gone\nsecond line", true,
         xLost + " (Qt: X server gone)"},
        {"XWarningWhileConnected", "xcb", "QPainter::begin: Paint device returned engine == 0",
         false, std::nullopt},
        {"WaylandLostInQtsWords", "wayland",
         "The Wayland connection broke. Did the Wayland "
         "compositor die?",
         false, waylandLost},
        {"WaylandLostInOtherWords", "wayland", "compositor vanished", true,
         waylandLost + " (Qt: compositor vanished)"},
        {"WaylandFatalWithTheCompositorThere", "wayland-egl", "ASSERT: x", false, std::nullopt},
        {"OtherPlatform", "offscreen", "The X11 connection broke", false, std::nullopt},
    };
}

class RunFailure : public testing::TestWithParam<Moment> {};

TEST_P(RunFailure, IsTheDisplaysOnlyWhenItsConnectionWent) {
    const Moment& run = GetParam();
    EXPECT_EQ(runFailure(run.platform, onSeven, run.text, run.connectionBroken), run.line);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunFailure, testing::ValuesIn(runs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenlessStart, EndsOnlyWithoutAScreen) {
    // The same message goes into both calls, so only the platform and the number after the names
    // differ: 1 gives no line, 0 gives one that quotes the message.
    const std::vector<HeldMessage> held{{QtWarningMsg, "", "linuxfb: Failed to initialize screen"}};
    EXPECT_EQ(screenlessStart("xcb", onSeven, 1, held), std::nullopt);
    EXPECT_EQ(
        screenlessStart("linuxfb", onSeven, 0, held),
        R"(the Qt platform plugin "linuxfb" has no screen (Qt: linuxfb: Failed to initialize screen))");
}

// QGuiApplication's choice on Linux, and the names as Qt's X and Wayland plugins read them.
TEST(PlatformChoice, FollowsQtsOrder) {
    using L = QStringList;
    // In the first four checks only the three flags vary. None, or the first alone, leaves xcb;
    // the first two together, or the third alone, put wayland ahead with xcb to fall back on.
    EXPECT_EQ(platformsTried({{}, {}, false, false, false}), L{"xcb"});
    EXPECT_EQ(platformsTried({{}, {}, true, false, false}), L{"xcb"});
    EXPECT_EQ(platformsTried({{}, {}, true, true, false}), (L{"wayland", "xcb"}));
    EXPECT_EQ(platformsTried({{}, {}, false, false, true}), (L{"wayland", "xcb"}));
    // A platform named in the second field overrides the flags and brings no fallback.
    EXPECT_EQ(platformsTried({{}, "offscreen", true, true, false}), L{"offscreen"});
    // The value is split at semicolons, lowercased and stripped of what follows a colon, so
    // "Wayland-EGL:arg;xcb" gives wayland-egl and xcb.
    EXPECT_EQ(platformsTried({{}, "Wayland-EGL:arg;xcb", false, false, false}),
              (L{"wayland-egl", "xcb"}));
    // The option beats the second field, in either spelling, and the last one given wins.
    EXPECT_EQ(platformsTried({{"-platform", "junk"}, "offscreen", true, false, false}), L{"junk"});
    EXPECT_EQ(platformsTried({{"--platform", "a", "-platform", "b"}, {}, true, false, false}),
              L{"b"});
    // An option with no value after it is ignored, so the flags decide again.
    EXPECT_EQ(platformsTried({{"-platform"}, {}, true, false, false}), L{"xcb"});
}

TEST(DisplayNames, TakeTheLastDisplayOption) {
    // The second argument names the X display unless an option does, and the third names the
    // Wayland one, with wayland-0 standing in when it is absent.
    EXPECT_EQ(displayNames({}, ":1", std::nullopt).x, ":1");
    EXPECT_EQ(displayNames({}, ":1", std::nullopt).wayland, "wayland-0");
    EXPECT_EQ(displayNames({}, {}, QString("w-1")).wayland, "w-1");
    EXPECT_EQ(displayNames({"-display", ":2"}, ":1", std::nullopt).x, ":2");
    EXPECT_EQ(displayNames({"--display", ":3"}, {}, std::nullopt).x, ":3");
    // Both spellings count as the same option, so :3 wins by coming last.
    EXPECT_EQ(displayNames({"-display", ":2", "--display", ":3"}, ":1", std::nullopt).x, ":3");
    // With no value to take, the option leaves :1 in place.
    EXPECT_EQ(displayNames({"-display"}, ":1", std::nullopt).x, ":1");
}

} // namespace
