#include "cue_finder.h"
#include "form1.h"
#include "private_pulse_audio.h"
#include "qt_timer_factory.h"
#include "random_source.h"
#include "sound_player.h"
#include "square_panel.h"
#include "test_cues.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// A short game on the real window with the program's own sound files, recorded at a private
// sound server: a buzz for every flash and every click, and the puff after the wrong one.
namespace {

using Clock = Recording::Clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::vector<qint16> programCue(const char* name) {
    QFile file(QDir(QStringLiteral(KORVELIN_PROGRAM_DIR)).filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? testCues::samplesOf(file.readAll())
                                          : std::vector<qint16>{};
}

TEST(GameSound, EveryFlashAndClickBuzzesAndAWrongClickPuffs) {
    PrivatePulseAudio server;
    if (!server.start())
        GTEST_SKIP() << "no private sound server: " << server.error().toStdString();
    server.useInThisProcess();
    const std::vector<qint16> buzz = programCue("buzz.wav"), puff = programCue("puff.wav");
    ASSERT_FALSE(buzz.empty());
    ASSERT_FALSE(puff.empty());

    QtTimerFactory timers;
    MersenneRandom random;
    const QString directory = QStringLiteral(KORVELIN_PROGRAM_DIR);
    Form1 window(directory, timers, random, std::make_unique<SoundPlayer>(directory));
    window.Form_Load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isLoaded(); }, 5000));
    ASSERT_TRUE(server.startRecording()) << server.error().toStdString();
    QTest::qWait(500); // a fresh server settles before the timeline that matters

    // What the game should be heard to play, and when each cue the test caused was started.
    struct Expected {
        int cue; // 0 buzz, 1 puff
        Clock::time_point at;
        bool flash;
    };
    std::vector<Expected> expected;
    Game& game = *window.game();
    auto waitForTurn = [&] { return QTest::qWaitFor([&] { return game.inputOpen(); }, 10000); };
    auto expectFlashes = [&](Clock::time_point started, int level) {
        // Start-up pace: the first flash 840 ms after the playback starts, then every 420 ms.
        for (int k = 1; k <= level; ++k)
            expected.push_back({0, started + std::chrono::milliseconds(420 + k * 420), true});
    };

    auto started = Clock::now();
    QTest::mouseClick(window.Command1, Qt::LeftButton);
    for (int level = 1; level <= 2; ++level) {
        expectFlashes(started, level);
        ASSERT_TRUE(waitForTurn());
        for (int k = 1; k <= level; ++k) {
            if (k > 1)
                QTest::qWait(300); // each click's buzz plays out
            expected.push_back({0, Clock::now(), false});
            started = Clock::now();
            QTest::mouseClick(window.shape1[game.sequence()[k]], Qt::LeftButton);
        }
    }
    expectFlashes(started, 3);
    ASSERT_TRUE(waitForTurn());
    expected.push_back({0, Clock::now(), false});
    expected.push_back({1, Clock::now(), false});
    QTest::mouseClick(window.shape1[(game.sequence()[1] + 1) % 4], Qt::LeftButton);
    QTest::qWait(600);
    const Recording recording = server.stopRecording();

    const std::vector<CuePlay> plays = findCues(recording.samples, {buzz, puff});
    std::string heard = "heard:";
    for (const CuePlay& play : plays)
        heard += " " + std::to_string(play.cue) + "@" +
                 std::to_string(msBetween(expected.front().at, recording.timeOf(play.start)));
    // The wrong click's own buzz is cut by the puff it starts at once: it may not be heard.
    if (plays.size() + 1 == expected.size())
        expected.erase(expected.end() - 2);
    else
        EXPECT_LT(plays[plays.size() - 2].length, buzz.size() / 2) << heard;
    ASSERT_EQ(plays.size(), expected.size()) << heard;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].cue, expected[i].cue) << "cue " << i << "; " << heard;
        // Loose bounds: the server's own latency and a busy machine both add to the onset.
        const double late = msBetween(expected[i].at, recording.timeOf(plays[i].start));
        EXPECT_GT(late, -30) << "cue " << i << "; " << heard;
        EXPECT_LT(late, 250) << "cue " << i << "; " << heard;
    }
    EXPECT_EQ(plays.back().length, puff.size()) << "the puff plays out";
}

} // namespace
