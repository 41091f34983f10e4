#include "deaf_sound_server.h"
#include "fresh_user.h"
#include "game_process.h"
#include "private_pulse_audio.h"
#include "process_ending.h"
#include "xdotool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <signal.h>

// The real program beside a session bus, or a screen reader's bus, that takes connections and
// never answers: it shows its window at once, plays at its pace, takes keys and clicks, ends
// promptly and says so in one line.
namespace {

// The resident memory of a process, in kilobytes; -1 where /proc does not say.
long residentKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A bus of the machine's own dbus-daemon, and, on request, the screen reader's bus registered
// on it by at-spi-bus-launcher; either can then be stopped dead.
class PrivateBus {
public:
    ~PrivateBus() {
        for (QProcess* process : {&launcher, &daemon}) {
            if (process->state() != QProcess::NotRunning)
                ::kill(pid_t(process->processId()), SIGCONT);
            // The launcher's own bus daemon is its child: it ends with it.
            endProcess(*process);
        }
    }

    bool start(bool withScreenReaderBus) {
        const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemonPath.isEmpty())
            return fail(
                QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)"));
        const QString socket = directory.filePath(QStringLiteral("bus"));
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(daemonPath, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--address=unix:path=") + socket});
        if (!GameProcess::waitFor([&] { return QFileInfo(socket).exists(); }, 5000))
            return fail(QStringLiteral("dbus-daemon did not start"));
        if (!withScreenReaderBus)
            return true;
        const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (!QFileInfo(launcherPath).isExecutable())
            return fail(QStringLiteral("at-spi-bus-launcher is not installed (Debian package "
                                       "at-spi2-core)"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher.start(launcherPath, {QStringLiteral("--launch-immediately")});
        const auto answers = [&] {
            QProcess ask;
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--bus=") + address(), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"),
                       QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                       QStringLiteral("string:org.a11y.Bus")});
            return ask.waitForFinished(2000) && ask.exitCode() == 0 &&
                   ask.readAllStandardOutput().contains("boolean true");
        };
        if (!GameProcess::waitFor(answers, 8000))
            return fail(QStringLiteral("at-spi-bus-launcher did not register its bus"));
        return true;
    }
    QString error() const { return problem; }
    QString address() const {
        return QStringLiteral("unix:path=") + directory.filePath(QStringLiteral("bus"));
    }
    void stopSessionBus() const { ::kill(pid_t(daemon.processId()), SIGSTOP); }
    void stopScreenReaderBus() const { ::kill(pid_t(launcher.processId()), SIGSTOP); }

private:
    bool fail(const QString& why) {
        problem = why;
        return false;
    }

    QTemporaryDir directory;
    QProcess daemon;
    QProcess launcher;
    QString problem;
};

struct SilentBus {
    const char* name;
    // Makes the bus and leaves it silent: the session bus address for the program, or an error.
    std::function<bool(PrivateBus&, DeafSoundServer&, QString&)> make;
};

const SilentBus silentBuses[] = {
    {"DeafSessionBus",
     [](PrivateBus&, DeafSoundServer& deaf, QString& address) {
         if (!deaf.start())
             return false;
         // Its address is PULSE_SERVER's form, "unix:PATH".
         address = QStringLiteral("unix:path=") + deaf.address().mid(5);
         return true;
     }},
    {"StoppedSessionBus",
     [](PrivateBus& bus, DeafSoundServer&, QString& address) {
         if (!bus.start(false))
             return false;
         bus.stopSessionBus();
         address = bus.address();
         return true;
     }},
    {"StoppedScreenReaderBus",
     [](PrivateBus& bus, DeafSoundServer&, QString& address) {
         if (!bus.start(true))
             return false;
         bus.stopScreenReaderBus();
         address = bus.address();
         return true;
     }},
};

class SilentBusTest : public testing::TestWithParam<SilentBus> {};

TEST_P(SilentBusTest, TheGameStartsPlaysAndEndsWithOneLine) {
    FreshUser user;
    ASSERT_TRUE(user.isValid());
    PrivateBus bus;
    DeafSoundServer deaf;
    QString address;
    if (!GetParam().make(bus, deaf, address))
        GTEST_SKIP() << bus.error().toStdString() << deaf.error().toStdString();
    PrivatePulseAudio sound;
    if (!sound.start())
        GTEST_SKIP() << "no private sound server: " << sound.error().toStdString();
    QProcessEnvironment environment = user.environment(&sound);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    GameProcess game(QStringLiteral(KORVELIN_BINARY), environment);
    ASSERT_TRUE(game.start(10000)) << game.error().toStdString();
    EXPECT_LT(game.msToWindow(), 3000) << "the window came late";
    const long memoryAtStart = residentKilobytes(game.processId());

    // A level answered by mouse, the next by the arrow keys.
    game.click(GameProcess::restartButton);
    int first = -1;
    ASSERT_TRUE(GameProcess::waitFor([&] { return (first = game.litSquare()) >= 0; }, 3000))
        << "no flash came after Restart";
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000));
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.statusShown(); }, 2000))
        << "the player's turn never came";
    game.click(GameProcess::squareCentres[std::size_t(first)]);
    EXPECT_TRUE(GameProcess::waitFor([&] { return !game.statusShown(); }, 1000))
        << "the correct click was not taken";
    // The clicked square lights while pressed; the next playback (two flashes) follows.
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000));
    int flashes[2] = {-1, -1};
    for (int& flash : flashes) {
        ASSERT_TRUE(GameProcess::waitFor([&] { return (flash = game.litSquare()) >= 0; }, 3000))
            << "no playback followed the correct click";
        ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000));
    }
    EXPECT_EQ(flashes[0], first) << "the playback does not repeat the first square";
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.statusShown(); }, 2000))
        << "the second turn never came";
    // Both in one go: the turn times out 1040 ms after it opens.
    const char* arrows[] = {"Up", "Right", "Down", "Left"};
    ASSERT_TRUE(xdotool::run({"windowfocus", "--sync", game.window(), "key", "--clearmodifiers",
                              arrows[flashes[0]], arrows[flashes[1]]}));
    EXPECT_TRUE(GameProcess::waitFor([&] { return !game.statusShown(); }, 1000))
        << "the correct keys were not taken";
    ASSERT_TRUE(GameProcess::waitFor([&] { return game.litSquare() == first; }, 3000))
        << "no playback followed the correct keys";
    const long memoryAfter = residentKilobytes(game.processId());
    // Flat: nothing piles up for a bus that takes nothing.
    EXPECT_LT(memoryAfter - memoryAtStart, 2048)
        << "resident memory grew from " << memoryAtStart << " to " << memoryAfter << " kB";

    const qint64 closing = game.closeWithKeys(3000);
    EXPECT_GE(closing, 0) << "the program did not end on Ctrl+Q";
    EXPECT_EQ(game.exitCode(), 0);
    const QStringList lines = game.errorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0].toStdString(), "korvelin: the screen reader's bus does not answer; the "
                                      "game goes on without a screen reader");
    std::printf("window after %lld ms; memory %ld -> %ld kB; closed in %lld ms\n",
                game.msToWindow(), memoryAtStart, memoryAfter, closing);
}

INSTANTIATE_TEST_SUITE_P(Buses, SilentBusTest, testing::ValuesIn(silentBuses),
                         [](const testing::TestParamInfo<SilentBus>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
