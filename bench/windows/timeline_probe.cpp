// The bare baseline of the game's timeline under Wine: the bare board's squares flashed by three
// bare precise QTimers with the game's timer semantics (Timer3 starts the periodic Timer1, each
// of whose ticks lights the next square and starts Timer2, which dims it), level after level,
// with the game's intervals at the speed given. Nothing is measured inside: the bench reads the
// flashes off the screen as it reads the game's. Each turn waits a fixed pause, where a player
// would answer, before the next level's Timer3; after the last level the program ends.
// Usage: timeline_probe SPEED LEVELS
#include "bare_board.h"
#include "intervals.h"
#include "speed.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int replyPause = 150;

class TimedBoard {
public:
    TimedBoard(const Intervals& set, int levels) : levels(levels) {
        for (QTimer* timer : {&timer1, &timer2, &timer3, &reply})
            timer->setTimerType(Qt::PreciseTimer);
        timer1.setInterval(set.timer1);
        timer2.setInterval(set.timer2);
        timer3.setInterval(set.timer3);
        reply.setInterval(replyPause);
        reply.setSingleShot(true);
        QObject::connect(&timer3, &QTimer::timeout, &timer3, [this] {
            timer1.start();
            timer3.stop();
        });
        QObject::connect(&timer1, &QTimer::timeout, &timer1, [this] {
            if (!timer2.isActive())
                timer2.start();
            ++flashes;
            dimAll();
            board.squares[std::size_t((level + flashes) % 4)]->setLit(true);
        });
        QObject::connect(&timer2, &QTimer::timeout, &timer2, [this] {
            timer2.stop();
            if (level == flashes) {
                timer1.stop();
                reply.start();
            }
            dimAll();
        });
        QObject::connect(&reply, &QTimer::timeout, &reply, [this] {
            if (level == this->levels) {
                QApplication::quit();
                return;
            }
            ++level;
            flashes = 0;
            timer3.start();
        });
        QObject::connect(&board, &BareBoard::firstPainted, &board, [this] {
            // Time for the bench to find the window before the first level.
            QTimer::singleShot(1000, &board, [this] { timer3.start(); });
        });
    }

    BareBoard board;

private:
    void dimAll() {
        for (BareSquare* square : board.squares)
            square->setLit(false);
    }

    QTimer timer1;
    QTimer timer2;
    QTimer timer3;
    QTimer reply;
    int levels;
    int level = 1;
    int flashes = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const SpeedReading reading = readSpeed(argc == 3 ? argv[1] : "");
    const int levels = argc == 3 ? std::atoi(argv[2]) : 0;
    if (reading.kind != SpeedReading::Valid || levels < 1) {
        std::fprintf(stderr, "usage: timeline_probe SPEED LEVELS\n");
        return 2;
    }
    // The game keeps its start-up intervals at speed 5 and takes the others from the speed box.
    const Intervals set = std::string_view(argv[1]) == "5" ? startupIntervals(reading.speed)
                                                           : changeIntervals(reading.speed);
    TimedBoard timed(set, levels);
    timed.board.setWindowTitle(QStringLiteral("Korvelin bare timers"));
    timed.board.showCentred();
    return QApplication::exec();
}
