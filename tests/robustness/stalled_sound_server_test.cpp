#include "cue_finder.h"
#include "error_lines.h"
#include "fresh_user.h"
#include "game_process.h"
#include "private_pulse_audio.h"
#include "test_cues.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

// The real program, its sound server stopped dead (SIGSTOP) in the middle of a session: the
// game goes on at its own pace, silent, and its sound comes back with a fresh server.
namespace {

bool connected(const PrivatePulseAudio& server) {
    const auto clients = server.listed(QStringLiteral("clients"));
    return std::any_of(clients.begin(), clients.end(), [](const auto& client) {
        return client.count("application.name") && client.at("application.name") == "Korvelin";
    });
}

std::vector<qint16> programBuzz() {
    QFile file(QDir(QStringLiteral(KORVELIN_PROGRAM_DIR)).filePath("buzz.wav"));
    return file.open(QIODevice::ReadOnly) ? testCues::samplesOf(file.readAll())
                                          : std::vector<qint16>{};
}

TEST(StalledSoundServer, TheGameKeepsItsPaceAndItsSoundComesBack) {
    FreshUser user;
    ASSERT_TRUE(user.isValid());
    PrivatePulseAudio server;
    if (!server.start())
        GTEST_SKIP() << "no private sound server: " << server.error().toStdString();
    GameProcess game(QStringLiteral(KORVELIN_BINARY), user.environment(&server));
    ASSERT_TRUE(game.start()) << game.error().toStdString();
    ASSERT_TRUE(GameProcess::waitFor([&] { return connected(server); }, 5000))
        << "the program never reached its sound server";

    server.freeze();
    QElapsedTimer clock;
    clock.start();
    game.click(GameProcess::restartButton);
    // At the start-up speed the first flash comes 840 ms after Restart and is lit for 105 ms.
    int lit = -1;
    ASSERT_TRUE(GameProcess::waitFor([&] { return (lit = game.litSquare()) >= 0; }, 3000))
        << "no flash came";
    const qint64 on = clock.elapsed();
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() < 0; }, 2000))
        << "the flash stayed lit";
    const qint64 off = clock.elapsed();
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.statusShown(); }, 2000))
        << "the player's turn never came";
    const qint64 turn = clock.elapsed();
    // Loose bounds: the screen is sampled from outside, and the frozen server once held the
    // flash for 30 s.
    EXPECT_GT(on, 600);
    EXPECT_LT(on, 1400);
    EXPECT_LT(off - on, 400);
    EXPECT_LT(turn - off, 300);

    game.click(GameProcess::squareCentres[std::size_t(lit)]);
    // Taken: the status empties at once and the next, longer playback begins.
    EXPECT_TRUE(GameProcess::waitFor([&] { return !game.statusShown(); }, 1000))
        << "the correct click was not taken";
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000));
    EXPECT_TRUE(GameProcess::waitFor([&] { return game.litSquare() >= 0; }, 2000))
        << "no playback followed the correct click";

    server.crash();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(GameProcess::waitFor([&] { return connected(server); }, 8000))
        << "the program never came back to its sound server";
    ASSERT_TRUE(server.startRecording()) << server.error().toStdString();
    game.click(GameProcess::restartButton);
    EXPECT_TRUE(GameProcess::waitFor([&] { return game.litSquare() >= 0; }, 3000));
    GameProcess::waitFor([] { return false; }, 500);
    const std::vector<CuePlay> plays = findCues(server.stopRecording().samples, {programBuzz()});
    EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [](const CuePlay& play) {
        return play.cue == 0;
    })) << "the flash was not heard once the server was back";

    const qint64 closing = game.closeWithKeys(3000);
    EXPECT_GE(closing, 0) << "the program did not end when its window was closed";
    EXPECT_TRUE(game.exitedCleanly());
    EXPECT_EQ(game.exitCode(), 0);
    // One line for the loss, whichever way it was noticed; none for the recovery.
    const QStringList lines = game.errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("korvelin: ") && lines[0].contains("sound server"))
        << lines[0].toStdString();
    std::printf("flash at %lld ms, dark at %lld ms, turn at %lld ms; closed in %lld ms\n", on, off,
                turn, closing);
}

} // namespace
