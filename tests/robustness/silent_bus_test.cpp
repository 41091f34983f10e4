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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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
        if (screenReaderDaemon > 0)
            ::kill(screenReaderDaemon, SIGCONT);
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

    // Says on the session bus that a screen reader runs, as Orca does when it starts.
    bool enableScreenReader() {
        QProcess set;
        set.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--bus=") + address(), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                   QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                   QStringLiteral("string:org.a11y.Status"),
                   QStringLiteral("string:ScreenReaderEnabled"),
                   QStringLiteral("variant:boolean:true")});
        if (set.waitForFinished(3000) && set.exitCode() == 0)
            return true;
        return fail(QStringLiteral("the screen reader's bus cannot be enabled"));
    }
    // Stops, or continues, the dbus-daemon that at-spi-bus-launcher runs as the screen reader's
    // bus, with every connection to it open.
    bool stopScreenReaderDaemon() {
        screenReaderDaemon = childNamed(pid_t(launcher.processId()), "dbus-daemon");
        return screenReaderDaemon > 0 && ::kill(screenReaderDaemon, SIGSTOP) == 0;
    }
    void continueScreenReaderDaemon() const { ::kill(screenReaderDaemon, SIGCONT); }

private:
    static pid_t childNamed(pid_t parent, const QByteArray& name) {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "PID (NAME) STATE PPID ...": the name may hold spaces, but not ") ".
            const QByteArray line = stat.readAll();
            const qsizetype nameEnd = line.lastIndexOf(')');
            const QList<QByteArray> after = line.mid(nameEnd + 2).split(' ');
            if (nameEnd < 0 || after.size() < 2 || after[1].toInt() != parent)
                continue;
            if (line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1) == name)
                return pid_t(entry.toInt());
        }
        return -1;
    }

    bool fail(const QString& why) {
        problem = why;
        return false;
    }

    QTemporaryDir directory;
    QProcess daemon;
    QProcess launcher;
    pid_t screenReaderDaemon = -1;
    QString problem;
};

// A screen reader's listeners, registered on its bus through pyatspi, and the keys it hears.
class ScreenReaderListener {
public:
    ~ScreenReaderListener() { endProcess(process); }

    bool start(const QString& sessionBus) {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) !=
            0) {
            problem = QStringLiteral("pyatspi is not installed (Debian package python3-pyatspi)");
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(python, {QStringLiteral(KORVELIN_SCREEN_READER_LISTENER)});
        if (GameProcess::waitFor([&] { return heard().contains(QStringLiteral("listening")); },
                                 8000))
            return true;
        problem = QStringLiteral("the listener did not register on the screen reader's bus");
        return false;
    }
    QString error() const { return problem; }
    // How many changes of the window it has been told of.
    int changes() { return int(heard().count(QStringLiteral("\nevent "))); }
    // How many times the key of that X keysym has been heard.
    int heardKey(int keysym) { return int(heard().count(QStringLiteral("key %1\n").arg(keysym))); }

private:
    QString heard() {
        said += QString::fromUtf8(process.readAllStandardOutput());
        return said;
    }

    QProcess process;
    QString said;
    QString problem;
};

struct SilentBus {
    const char* name;
    // Makes the bus and leaves it silent: the session bus address for the program, or an error.
    std::function<bool(PrivateBus&, DeafSoundServer&, QString&)> make;
};

// The machine's own bus, with the screen reader's bus on it where asked, stopped dead by stop.
std::function<bool(PrivateBus&, DeafSoundServer&, QString&)>
stoppedBus(bool withScreenReaderBus, void (PrivateBus::*stop)() const) {
    return [=](PrivateBus& bus, DeafSoundServer&, QString& address) {
        if (!bus.start(withScreenReaderBus))
            return false;
        (bus.*stop)();
        address = bus.address();
        return true;
    };
}

const SilentBus silentBuses[] = {
    {"DeafSessionBus",
     [](PrivateBus&, DeafSoundServer& deaf, QString& address) {
         if (!deaf.start())
             return false;
         // Its address is PULSE_SERVER's form, "unix:PATH".
         address = QStringLiteral("unix:path=") + deaf.address().mid(5);
         return true;
     }},
    {"StoppedSessionBus", stoppedBus(false, &PrivateBus::stopSessionBus)},
    {"StoppedScreenReaderBus", stoppedBus(true, &PrivateBus::stopScreenReaderBus)},
};

// Ends the game as a player does, with Ctrl+Q, and checks it ended well having said the one
// line; returns how long it took to end, or -1.
qint64 expectEndsSayingTheBusIsSilent(GameProcess& game) {
    const qint64 closing = game.closeWithKeys(3000);
    EXPECT_GE(closing, 0) << "the program did not end on Ctrl+Q";
    EXPECT_EQ(game.exitCode(), 0);
    const QStringList lines = game.errorLines();
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.value(0).toStdString(), "korvelin: the screen reader's bus does not answer; "
                                            "the game goes on without a screen reader");
    return closing;
}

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

    const qint64 closing = expectEndsSayingTheBusIsSilent(game);
    std::printf("window after %lld ms; memory %ld -> %ld kB; closed in %lld ms\n",
                game.msToWindow(), memoryAtStart, memoryAfter, closing);
}

// Reads a playback of that many flashes off the screen: the squares and when each lit up.
bool watchPlayback(GameProcess& game, std::size_t length, std::vector<int>& squares,
                   std::vector<qint64>& onsets, const QElapsedTimer& clock) {
    squares.clear();
    onsets.clear();
    for (std::size_t i = 0; i < length; ++i) {
        int square = -1;
        if (!GameProcess::waitFor([&] { return (square = game.litSquare()) >= 0; }, 3000))
            return false;
        squares.push_back(square);
        onsets.push_back(clock.elapsed());
        if (!GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000))
            return false;
    }
    return GameProcess::waitFor([&] { return game.statusShown(); }, 2000);
}

// Answers a turn with the arrow keys, each once the square the one before lit has gone dark.
bool answerByKeys(GameProcess& game, const std::vector<int>& squares) {
    static const char* const arrows[] = {"Up", "Right", "Down", "Left"};
    // Each press is seen lit, then dark, before the next: a key may reach the window only once
    // the screen reader's registry has had it, a while after xdotool has sent it.
    for (const int square : squares)
        if (!xdotool::run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), game.window(),
                           QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                           QString::fromLatin1(arrows[square])}) ||
            !GameProcess::waitFor([&] { return game.litSquare() == square; }, 1000) ||
            !GameProcess::waitFor([&] { return game.litSquare() < 0; }, 1000))
            return false;
    return GameProcess::waitFor([&] { return !game.statusShown(); }, 1000);
}

// The longest gap between two flashes of a playback.
qint64 longestGap(const std::vector<qint64>& onsets) {
    qint64 longest = 0;
    for (std::size_t i = 1; i < onsets.size(); ++i)
        longest = std::max(longest, onsets[i] - onsets[i - 1]);
    return longest;
}

// The screen reader's bus stopped dead in the middle of a game, with a screen reader's
// listeners registered on it, so that Qt's bridge writes every change there and hands it every
// key first: the game plays on at its pace, its memory stays flat, one line says so, and the
// screen reader is served again once its bus comes back.
TEST(StoppedMidGameTest, TheGamePlaysOnAndTheScreenReaderIsServedAgain) {
    FreshUser user;
    ASSERT_TRUE(user.isValid());
    PrivateBus bus;
    if (!bus.start(true) || !bus.enableScreenReader())
        GTEST_SKIP() << bus.error().toStdString();
    ScreenReaderListener listener;
    if (!listener.start(bus.address()))
        GTEST_SKIP() << listener.error().toStdString();
    PrivatePulseAudio sound;
    if (!sound.start())
        GTEST_SKIP() << "no private sound server: " << sound.error().toStdString();
    QProcessEnvironment environment = user.environment(&sound);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    GameProcess game(QStringLiteral(KORVELIN_BINARY), environment);
    ASSERT_TRUE(game.start(10000)) << game.error().toStdString();
    // Shift does nothing in the game: the listener hears it, as it hears every key before the
    // window takes it, and the game is left as it was.
    constexpr int shift = 0xffe1;
    ASSERT_TRUE(game.pressKeys(game.window(), QStringLiteral("shift")));
    ASSERT_TRUE(GameProcess::waitFor([&] { return listener.heardKey(shift) == 1; }, 5000))
        << "the screen reader never heard a key: the bridge does not hand keys on";

    QElapsedTimer clock;
    clock.start();
    std::vector<int> squares;
    std::vector<qint64> onsets;
    game.click(GameProcess::restartButton);
    ASSERT_TRUE(watchPlayback(game, 1, squares, onsets, clock)) << "level 1 was not played";
    ASSERT_TRUE(answerByKeys(game, squares));
    ASSERT_TRUE(watchPlayback(game, 2, squares, onsets, clock)) << "level 2 was not played";
    const qint64 gapBefore = longestGap(onsets);
    ASSERT_TRUE(answerByKeys(game, squares));

    ASSERT_TRUE(bus.stopScreenReaderDaemon()) << "the screen reader's dbus-daemon was not found";
    const long memoryAtStop = residentKilobytes(game.processId());
    // A key at once, before the program can know that the bus is stopped.
    ASSERT_TRUE(game.pressKeys(game.window(), QStringLiteral("shift")));
    qint64 gapWhileStopped = 0;
    for (std::size_t length = 3; length <= 5; ++length) {
        ASSERT_TRUE(watchPlayback(game, length, squares, onsets, clock))
            << "level " << length << " was not played with the screen reader's bus stopped";
        gapWhileStopped = std::max(gapWhileStopped, longestGap(onsets));
        ASSERT_TRUE(answerByKeys(game, squares))
            << "level " << length << " was not answered with the screen reader's bus stopped";
    }
    // Keys that change nothing in the game, each of them a question to the screen reader while
    // the bridge still asks.
    for (int burst = 0; burst < 4; ++burst)
        ASSERT_TRUE(xdotool::run(QStringList{QStringLiteral("windowfocus"), game.window(),
                                             QStringLiteral("key"), QStringLiteral("--delay"),
                                             QStringLiteral("5")} +
                                 QStringList(25, QStringLiteral("shift"))));
    const long memoryAfter = residentKilobytes(game.processId());
    EXPECT_LT(memoryAfter - memoryAtStop, 2048)
        << "resident memory grew from " << memoryAtStop << " to " << memoryAfter << " kB";
    // The screen polled at a few milliseconds' step: what is more is a flash held up.
    EXPECT_LT(gapWhileStopped, gapBefore + 100)
        << "flashes " << gapBefore << " ms apart came up to " << gapWhileStopped
        << " ms apart with the screen reader's bus stopped";

    bus.continueScreenReaderDaemon();
    const int heardBefore = listener.heardKey(shift);
    EXPECT_TRUE(GameProcess::waitFor(
        [&] {
            game.pressKeys(game.window(), QStringLiteral("shift"));
            return GameProcess::waitFor([&] { return listener.heardKey(shift) > heardBefore; },
                                        500);
        },
        10000))
        << "the screen reader never heard a key again once its bus came back";
    // What the bridge held while the bus was stopped has arrived by now; a restart's flash is new.
    const int changesBefore = listener.changes();
    game.click(GameProcess::restartButton);
    EXPECT_TRUE(GameProcess::waitFor([&] { return listener.changes() > changesBefore; }, 3000))
        << "the screen reader was told of no change once its bus came back";

    const qint64 closing = expectEndsSayingTheBusIsSilent(game);
    std::printf("flashes %lld ms apart, %lld while stopped; memory %ld -> %ld kB; closed in %lld "
                "ms\n",
                gapBefore, gapWhileStopped, memoryAtStop, memoryAfter, closing);
}

INSTANTIATE_TEST_SUITE_P(Buses, SilentBusTest, testing::ValuesIn(silentBuses),
                         [](const testing::TestParamInfo<SilentBus>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
