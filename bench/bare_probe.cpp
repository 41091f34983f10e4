/*
 * Plays a reduced game on the bare board and prints its usage and the player's record. main turns
 * the speed into three timer intervals, builds a BareGame from them and lets a Playthrough drive
 * it through the PlayedBoard interface until the player's callback ends the event loop. Inside
 * BareGame, Restart starts timer3, which starts timer1; timer1 lights one square per tick, and
 * timer2 dims it and opens the board to replies after the last flash. A full set of replies leads
 * back to timer3 for the next level.
 */
#include "bare_board.h"
#include "intervals.h"
#include "playthrough.h"
#include "probe_output.h"
#include "speed.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <random>

namespace {

// The game's playback and reply reduced to bare precise timers on the bare board, with the
// same timer semantics: the yardstick of timing fidelity and of response.
class BareGame : public PlayedBoard {
public:
    explicit BareGame(const Intervals& set) {
        for (QTimer* timer : {&timer1, &timer2, &timer3})
            timer->setTimerType(Qt::PreciseTimer);
        timer1.setInterval(set.timer1);
        timer2.setInterval(set.timer2);
        timer3.setInterval(set.timer3);
        // A single delay made from a repeating timer: it stops itself, and the first flash comes
        // one timer1 interval later.
        QObject::connect(&timer3, &QTimer::timeout, &timer3, [this] {
            timer1.start();
            timer3.stop();
        });
        QObject::connect(&timer1, &QTimer::timeout, &timer1, [this] {
            if (!timer2.isActive())
                timer2.start();
            // Counted before the lookup, so flashes run from 1 and sequence[0] is filled but not
            // shown.
            ++flashes;
            dimAll();
            board.squares[std::size_t(sequence[std::size_t(flashes)])]->setLit(true);
        });
        QObject::connect(&timer2, &QTimer::timeout, &timer2, [this] {
            timer2.stop();
            // At level 2 the first dimming finds flashes at 1 and playback goes on; the second
            // finds 2, opens the board and stops timer1 before a third flash.
            if (level == flashes) {
                open = true;
                timer1.stop();
                board.status->setText(QStringLiteral("Your go..."));
            }
            dimAll();
        });
        QObject::connect(board.restart, &QPushButton::clicked, board.restart, [this] {
            // The fixed seed gives the same squares at each restart, so runs can be compared.
            std::mt19937 random(1);
            for (int& square : sequence)
                square = int(random() % 4);
            level = 1;
            flashes = 0;
            open = false;
            timer3.start();
        });
        for (std::size_t square = 0; square < board.squares.size(); ++square)
            QObject::connect(board.squares[square], &BareSquare::clicked, board.squares[square],
                             [this, square] { press(int(square)); });
    }

    QWidget& window() override { return board; }
    QWidget& square(int index) override { return *board.squares[std::size_t(index)]; }
    QWidget& restartButton() override { return *board.restart; }
    QWidget& statusLabel() override { return *board.status; }
    bool isLit(int square) const override { return board.squares[std::size_t(square)]->isLit(); }
    bool turnShown() const override { return board.status->text() == QLatin1String("Your go..."); }
    int flashCount() const override { return flashes; }
    bool inputOpen() const override { return open; }
    int sequenceAt(int flash) const override { return sequence[std::size_t(flash)]; }
    PlaybackIntervals intervals() const override {
        return {timer1.interval(), timer2.interval(), timer3.interval()};
    }

    BareBoard board;

private:
    void dimAll() {
        for (BareSquare* square : board.squares)
            square->setLit(false);
    }

    // Any square is accepted while the board is open: replies are counted, not checked against the
    // sequence. The last one of a level raises level and sets flashes to 0, so timer2 then dims
    // the square without opening the board again.
    void press(int square) {
        if (!open)
            return;
        board.squares[std::size_t(square)]->setLit(true);
        if (!timer2.isActive())
            timer2.start();
        if (++replies == flashes) {
            open = false;
            replies = 0;
            ++level;
            flashes = 0;
            board.status->setText(QString());
            timer3.start();
        }
    }

    QTimer timer1;
    QTimer timer2;
    QTimer timer3;
    std::array<int, 51> sequence{};
    int level = 0;
    int flashes = 0;
    int replies = 0;
    bool open = false;
};

} // namespace

// bare_probe SPEED LEVELS: the bare timers paced as the game is at that speed, with the speed
// set at start-up for 5 and typed in for any other.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const std::string speedText = arguments[1].toStdString();
    const SpeedReading reading = readSpeed(speedText);
    if (reading.kind != SpeedReading::Valid)
        return 2;
    // The text itself is compared, so "5" exactly as given takes the start-up intervals.
    const Intervals set =
        speedText == "5" ? startupIntervals(reading.speed) : changeIntervals(reading.speed);
    BareGame game(set);
    game.board.showCentred();
    if (!QTest::qWaitForWindowExposed(&game.board))
        return 1;

    // Taken once the window is up, which leaves start-up out of the usage.
    const UsageMark before = usageNow();
    Playthrough player(game, arguments[2].toInt(), [] { QCoreApplication::quit(); });
    player.start();
    QApplication::exec();
    printUsage(before, usageNow());
    player.print();
    return 0;
}
