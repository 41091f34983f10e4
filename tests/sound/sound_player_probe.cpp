#include "diagnostics.h"
#include "sound_player.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Plays each file named after the directory, 30 ms apart, and quits.
int playInTurn(SoundPlayer& player, const QDir& directory, const QStringList& files) {
    player.load();
    for (const QString& name : files) {
        player.setSoundFile(QDir::toNativeSeparators(directory.filePath(name)).toStdString());
        player.playSound();
        QEventLoop pause;
        QTimer::singleShot(30, Qt::PreciseTimer, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return 0;
}

// Plays the files in turn, one every interval, until stdin ends; prints how long each call
// into the player took, in microseconds: "load N", "play N" and, once stdin has ended and the
// player is gone, "close N".
int playUntilStdinEnds(std::unique_ptr<SoundPlayer>& player, const QDir& directory, int interval,
                       const QStringList& files) {
    auto started = Clock::now();
    player->load();
    std::printf("load %lld\n", microsecondsSince(started));
    std::fflush(stdout);

    qsizetype next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(interval);
    QObject::connect(&pace, &QTimer::timeout, &pace, [&] {
        const QString file = directory.filePath(files[next++ % files.size()]);
        const auto called = Clock::now();
        player->setSoundFile(QDir::toNativeSeparators(file).toStdString());
        player->playSound();
        std::printf("play %lld\n", microsecondsSince(called));
        std::fflush(stdout);
    });
    pace.start();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char bytes[256];
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QCoreApplication::exec();

    started = Clock::now();
    player.reset();
    std::printf("close %lld\n", microsecondsSince(started));
    return 0;
}

// Plays the files in turn, one for each line read from stdin, until stdin ends; prints "play N"
// for each, as above.
int playOnEachLine(SoundPlayer& player, const QDir& directory, const QStringList& files) {
    player.load();
    qsizetype next = 0;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        for (qsizetype lines = QByteArray(bytes, count).count('\n'); lines > 0; --lines) {
            const QString file = directory.filePath(files[next++ % files.size()]);
            const auto called = Clock::now();
            player.setSoundFile(QDir::toNativeSeparators(file).toStdString());
            player.playSound();
            std::printf("play %lld\n", microsecondsSince(called));
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

} // namespace

// Runs a SoundPlayer as the game does, for tests that watch it from outside:
//   sound_player_probe DIRECTORY FILE...             plays each file 30 ms apart, then quits;
//   sound_player_probe DIRECTORY --every MS FILE...  plays them in turn until stdin ends;
//   sound_player_probe DIRECTORY --on-input FILE...  plays them in turn, one a line of stdin.
int main(int argc, char** argv) {
    installDiagnostics();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const QDir directory(arguments[1]);
    auto player = std::make_unique<SoundPlayer>(directory.path());
    if (arguments.size() > 3 && arguments[2] == QLatin1String("--every") &&
        arguments[3].toInt() > 0 && arguments.size() > 4)
        return playUntilStdinEnds(player, directory, arguments[3].toInt(), arguments.mid(4));
    if (arguments.size() > 3 && arguments[2] == QLatin1String("--on-input"))
        return playOnEachLine(*player, directory, arguments.mid(3));
    return playInTurn(*player, directory, arguments.mid(2));
}
