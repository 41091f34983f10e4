#include "fresh_user.h"
#include "game_process.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// The real program reads the font configuration on a thread of its own while Qt connects to the
// display. glibc's setlocale(), setenv() and unsetenv() must not run beside another thread, and
// fontconfig reads the locale and the environment as it goes: none of them may run while it
// does. A probe holds fontconfig's start open long enough for anything beside it to be seen.
namespace {

TEST(FontWarmUpTest, NothingChangesTheLocaleOrTheEnvironmentBesideIt) {
    FreshUser user;
    ASSERT_TRUE(user.isValid());
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString log = directory.filePath(QStringLiteral("changes"));
    QProcessEnvironment environment = user.environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVELIN_STATE_PROBE));
    environment.insert(QStringLiteral("KORVELIN_PROBE_LOG"), log);
    // The sanitizers' runtime wants to come first; the probe changes nothing it watches.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    // Launched from a menu: Qt takes the startup id out of the environment.
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launch-1_TIME0"));
    GameProcess game(QStringLiteral(KORVELIN_BINARY), environment);
    ASSERT_TRUE(game.start(10000)) << game.error().toStdString();
    EXPECT_GE(game.closeWithKeys(3000), 0) << "the program did not end on Ctrl+Q";

    QFile changes(log);
    ASSERT_TRUE(changes.open(QIODevice::ReadOnly))
        << "the probe saw no change at all: Qt sets the locale at least";
    const QList<QByteArray> lines = changes.readAll().split('\n');
    const auto setsLocale = [](const QByteArray& line) { return line.startsWith("setlocale "); };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), setsLocale))
        << "the probe never saw the locale set: it is not in the program";
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.endsWith(" during")) << "beside fontconfig: " << line.toStdString();
}

} // namespace
