// Plays games on the real main window, on the offscreen platform unless told otherwise, and
// checks the window after every pass of the event loop. Exits 1 at the first game that went
// wrong, naming what did.
//
//   window_soak [--whole-game] [--games N] [--speed TEXT] [--seed N]
//
// With ten games or more it prints the resident memory after game 10 and after the last, and
// fails if the last is more than 2 MB above game 10.
#include "diagnostics.h"
#include "resident_memory.h"
#include "scripted_player.h"
#include "test_environment.h"
#include "window_rig.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr long growthLimitKilobytes = 2048;

bool reportProblems(const ScriptedPlayer& player) {
    if (player.problems().empty())
        return false;
    std::fprintf(stderr, "window_soak: the game went wrong:\n");
    for (const std::string& problem : player.problems())
        std::fprintf(stderr, "  %s\n", problem.c_str());
    return true;
}

double secondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    // Each figure reaches a log file as soon as it is known, not when the soak ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    installDiagnostics();
    TestEnvironment environment;
    environment.useOffscreenPlatform();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription("Plays scripted games on the real Korvelin window.");
    parser.addHelpOption();
    const QCommandLineOption wholeGame("whole-game",
                                       "First play all 50 levels at speed 20 to the ending.");
    const QCommandLineOption games("games", "How many scripted games to play.", "N", "6");
    const QCommandLineOption speed("speed", "Type this speed once and never change it.", "TEXT");
    const QCommandLineOption seed("seed", "Seed of the player's die.", "N", "1");
    parser.addOptions({wholeGame, games, speed, seed});
    parser.process(app);
    bool gamesRead = false;
    bool seedRead = false;
    const int gameCount = parser.value(games).toInt(&gamesRead);
    const uint dieSeed = parser.value(seed).toUInt(&seedRead);
    if (!gamesRead || gameCount < 0 || !seedRead) {
        std::fprintf(stderr, "window_soak: --games and --seed take whole numbers\n");
        return 2;
    }

    WindowRig rig;
    if (!rig.started || !QTest::qWaitForWindowActive(rig.window.get())) {
        std::fprintf(stderr, "window_soak: the main window did not open\n");
        return 1;
    }
    ScriptedPlayer player(*rig.window, dieSeed, parser.value(speed).toStdString());
    QElapsedTimer clock;

    if (parser.isSet(wholeGame)) {
        clock.start();
        player.playWholeGame();
        if (reportProblems(player))
            return 1;
        std::printf("whole game: 50 levels at speed 20 to its ending in %.1f s\n",
                    secondsOf(clock));
    }

    clock.start();
    long atTen = -1;
    for (int game = 1; game <= gameCount; ++game) {
        player.playGame();
        if (reportProblems(player))
            return 1;
        if (game == 10)
            atTen = residentKilobytes();
    }
    player.checkPlayable();
    if (reportProblems(player))
        return 1;

    using Ending = ScriptedPlayer::Ending;
    std::printf("%d games in %.1f s: %d mistakes, %d time-outs (%d of them replies made late by "
                "a stalled machine), %d restarts in a playback, %d in a reply; then playable\n",
                gameCount, secondsOf(clock), player.endings(Ending::Mistake),
                player.endings(Ending::TimeOut), player.lateReplies(),
                player.endings(Ending::RestartInPlayback), player.endings(Ending::RestartInReply));
    if (atTen < 0)
        return 0;
    const long atEnd = residentKilobytes();
    std::printf("resident memory: %ld kB after game 10, %ld kB after game %d (%+ld kB)\n", atTen,
                atEnd, gameCount, atEnd - atTen);
    if (atEnd - atTen > growthLimitKilobytes) {
        std::fprintf(stderr, "window_soak: resident memory grew by more than %ld kB\n",
                     growthLimitKilobytes);
        return 1;
    }
    return 0;
}
