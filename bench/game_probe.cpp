/*
 * Plays the game's real window with a scripted player and prints the timer intervals, the usage
 * and the player's record. main builds the form, waits until it is exposed and loaded, types in
 * the speed if needed, and then hands a GameBoard to Playthrough, whose callback ends the event
 * loop. GameBoard keeps no game state of its own: it passes each question on to the form or its
 * game, so the form must outlive it.
 */
#include "diagnostics.h"
#include "form1.h"
#include "playthrough.h"
#include "probe_output.h"
#include "qt_timer_factory.h"
#include "random_source.h"
#include "sound_player.h"
#include "square_panel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// The game's own window as the scripted player sees it.
class GameBoard : public PlayedBoard {
public:
    explicit GameBoard(Form1& form) : form(form) {}

    QWidget& window() override { return form; }
    QWidget& square(int index) override { return *form.shape1[std::size_t(index)]; }
    QWidget& restartButton() override { return *form.Command1; }
    QWidget& statusLabel() override { return *form.Label1; }
    bool isLit(int square) const override { return form.shape1[std::size_t(square)]->isLit(); }
    bool turnShown() const override { return form.Label1->text() == QLatin1String("Your go..."); }
    int flashCount() const override { return form.game()->flashCount(); }
    bool inputOpen() const override { return form.game()->inputOpen(); }
    int sequenceAt(int flash) const override { return form.game()->sequence()[std::size_t(flash)]; }
    PlaybackIntervals intervals() const override {
        const Game& game = *form.game();
        return {game.Timer1().interval(), game.Timer2().interval(), game.Timer3().interval()};
    }

private:
    Form1& form;
};

// steady_clock is the monotonic clock on Linux, so these times can be set beside the
// CLOCK_MONOTONIC stamps of bench/open_log.cpp.
long long nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// game_probe PROGRAM_DIRECTORY SPEED LEVELS: the game's window and timers, played perfectly at
// that speed: 5 is the start-up speed, any other is typed into the speed box as a player would.
int main(int argc, char** argv) {
    installDiagnostics();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    QtTimerFactory timers;
    MersenneRandom random;
    Form1 form(arguments[1], timers, random, std::make_unique<SoundPlayer>(arguments[1]));
    form.Form_Load();
    // Both waits process events while they poll; the second gives up after five seconds, and the
    // probe then returns 1.
    if (!QTest::qWaitForWindowExposed(&form) ||
        !QTest::qWaitFor([&] { return form.isLoaded(); }, 5000))
        return 1;
    if (arguments[2] != QLatin1String("5")) {
        form.speed->setFocus();
        // Selects the old text, so that the typed digits replace it instead of being added to it.
        QTest::keyClick(form.speed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.speed, arguments[2]);
        QTest::keyClick(form.speed, Qt::Key_Return);
    }
    // Read after any change of speed, so the line printed shows the intervals that the play starts
    // with.
    const Game& game = *form.game();
    std::printf("intervals %d %d %d\n", game.Timer1().interval(), game.Timer2().interval(),
                game.Timer3().interval());

    GameBoard board(form);
    Playthrough player(board, arguments[3].toInt(), [] { QCoreApplication::quit(); });
    const UsageMark before = usageNow();
    std::printf("play-start %lld\n", nanosecondsNow());
    player.start();
    QApplication::exec();
    std::printf("play-end %lld\n", nanosecondsNow());
    // Usage is read before the record is printed, which keeps that printing out of it.
    printUsage(before, usageNow());
    player.print();
    return 0;
}
