#include "fresh_user.h"
#include "game_process.h"
#include "private_pulse_audio.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

namespace {

// What libraries below the program write for a user who has none of it yet, each with its
// writer. None of it is the program's own, and none of it can be turned off from the program.
struct ForeignFile {
    const char* path; // relative to the home folder, a regular expression
    const char* writer;
};
const ForeignFile foreignFiles[] = {
    // The font cache, for a system font folder whose cache in /var/cache/fontconfig is stale and
    // not writable by the user (never here, where the tests run as root). fontconfig has no
    // setting that stops it; running fc-cache, as Debian's font packages do, makes it needless.
    {R"(^\.cache/fontconfig/(CACHEDIR\.TAG|[0-9a-f]{32}-\w+\.cache-\d+)$)",
     "fontconfig, when a system font cache is stale"},
};

const ForeignFile* writerOf(const QString& path) {
    for (const ForeignFile& file : foreignFiles)
        if (QRegularExpression(QLatin1String(file.path)).match(path).hasMatch())
            return &file;
    return nullptr;
}

// Every file and folder under a folder, by its path relative to it.
QStringList everythingUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// What is left under a folder apart from the foreign files, when those may be there, and the
// folders that only hold them.
QStringList unexpectedUnder(const QString& folder, bool foreignAllowed) {
    const QStringList found = everythingUnder(folder);
    QStringList foreign;
    if (foreignAllowed)
        for (const QString& path : found)
            if (const ForeignFile* file = writerOf(path)) {
                foreign << path;
                std::printf("written by %s: ~/%s\n", file->writer, qPrintable(path));
            }
    QStringList unexpected;
    for (const QString& path : found) {
        const bool holdsForeign = std::any_of(foreign.begin(), foreign.end(), [&](const auto& f) {
            return f.startsWith(path + '/');
        });
        if (!foreign.contains(path) && !holdsForeign)
            unexpected << path;
    }
    return unexpected;
}

// A sound server named to the program, one named that is not there, or none named at all, as in
// a session where no sound server has ever run: libpulse then looks in the runtime folder.
enum class Sound { Server, NoServer, NoneNamed };

void PrintTo(Sound sound, std::ostream* out) {
    *out << (sound == Sound::Server     ? "with a sound server"
             : sound == Sound::NoServer ? "with no sound server"
                                        : "with no sound server named");
}

class WholeSession : public testing::TestWithParam<Sound> {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isValid());
        ASSERT_TRUE(everythingUnder(user.home()).isEmpty());
        if (GetParam() == Sound::Server) {
            server = std::make_unique<PrivatePulseAudio>();
            if (!server->start())
                GTEST_SKIP() << "no private sound server: " << server->error().toStdString();
        }
    }

    FreshUser user;
    std::unique_ptr<PrivatePulseAudio> server;
};

TEST_P(WholeSession, LeavesNoFileOfItsOwnInTheHomeOrRuntimeFolder) {
    QProcessEnvironment environment = user.environment(server.get());
    if (GetParam() == Sound::NoneNamed)
        for (const char* name : {"PULSE_SERVER", "PULSE_CLIENTCONFIG"})
            environment.remove(QLatin1String(name));
    GameProcess game(QStringLiteral(KORVELIN_BINARY), environment);
    ASSERT_TRUE(game.start()) << game.error().toStdString();

    game.click(GameProcess::restartButton);
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.statusShown(); }, 5000))
        << "no flash was played after Restart";
    // One of them is the flashed square, and at least one is wrong: a level won or lost.
    for (const QPoint square : GameProcess::squareCentres)
        game.click(square);

    ASSERT_TRUE(game.pressKeys(game.window(), QStringLiteral("F1")));
    QString help;
    ASSERT_TRUE(GameProcess::waitFor(
        [&] { return !(help = GameProcess::findWindow(QStringLiteral("Help"))).isEmpty(); }, 5000))
        << "F1 opened no help window";
    ASSERT_TRUE(game.pressKeys(help, QStringLiteral("Escape")));
    ASSERT_TRUE(GameProcess::waitFor(
        [&] { return GameProcess::findWindow(QStringLiteral("Help")).isEmpty(); }, 5000))
        << "Escape did not close the help window";

    ASSERT_GE(game.closeWithKeys(3000), 0) << "the program did not end with its window";
    EXPECT_TRUE(game.exitedCleanly());
    EXPECT_EQ(game.exitCode(), 0);

    const QStringList home = unexpectedUnder(user.home(), true);
    EXPECT_TRUE(home.isEmpty()) << "written under the home: " << home.join(", ").toStdString();
    const QStringList runtime = unexpectedUnder(user.runtime(), false);
    EXPECT_TRUE(runtime.isEmpty())
        << "written under XDG_RUNTIME_DIR: " << runtime.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(, WholeSession,
                         testing::Values(Sound::Server, Sound::NoServer, Sound::NoneNamed),
                         [](const testing::TestParamInfo<Sound>& info) {
                             return info.param == Sound::Server     ? "WithSoundServer"
                                    : info.param == Sound::NoServer ? "WithoutSoundServer"
                                                                    : "WithNoSoundServerNamed";
                         });

} // namespace
