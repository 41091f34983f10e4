#include "cue_finder.h"
#include "deaf_sound_server.h"
#include "error_lines.h"
#include "event_wait.h"
#include "playing_probe.h"
#include "private_pulse_audio.h"
#include "test_cues.h"
#include "wav_builder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include <sys/stat.h>

// The player against a sound server that misbehaves, watched from outside: the probe plays a
// cue every interval as the game would, and every call must come back at once whatever the
// server does, the loss must cost one line, and the cues must be heard again once the server is.
namespace {

constexpr int interval = 100;
// Not a timing target: a call that blocked on the server would take seconds.
constexpr double promptCallMs = 50;
constexpr qint64 promptCloseMs = 1000;
// Long enough for a lost server to be noticed and the player to try again.
constexpr int stallMs = 3000;
// The longest the player may take to come back once the server is there again.
constexpr int comeBackMs = 8000;

using eventWait::runFor;

bool waitFor(const std::function<bool()>& done, int ms) {
    return eventWait::until(done, ms, 50);
}

using Properties = std::map<QString, QString>;

// What the server lists of kind ("clients", "sink-inputs") that belongs to the process.
std::vector<Properties> listedFor(const PrivatePulseAudio& server, const QString& kind,
                                  qint64 processId) {
    std::vector<Properties> mine;
    for (const Properties& item : server.listed(kind))
        if (item.count("application.process.id") &&
            item.at("application.process.id") == QString::number(processId))
            mine.push_back(item);
    return mine;
}

// The server the player starts with.
enum class Start { Server, FrozenServer, NoServer, DeafServer, BlockingConfiguration };

struct Fault {
    const char* name;
    Start start;
    // What befalls the server while the player plays.
    std::function<void(PrivatePulseAudio&)> befall;
    // The start of the one line stderr holds for it, or none.
    const char* line;
    bool comesBack;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

std::vector<Fault> faults() {
    const auto freezeFor = [](int ms) {
        return [ms](PrivatePulseAudio& server) {
            server.freeze();
            runFor(ms);
            server.thaw();
        };
    };
    const auto wait = [](PrivatePulseAudio&) { runFor(stallMs); };
    return {
        // Slower than a flash, too short to be taken for a loss.
        {"Hiccup", Start::Server, freezeFor(300), nullptr, true},
        {"Stopped", Start::Server, freezeFor(stallMs),
         "korvelin: the sound server stopped answering", true},
        {"Killed", Start::Server,
         [](PrivatePulseAudio& server) {
             server.crash();
             runFor(stallMs);
         },
         "korvelin: lost the sound server", false},
        {"Restarted", Start::Server,
         [](PrivatePulseAudio& server) {
             server.crash();
             runFor(1500);
             server.start();
         },
         "korvelin: lost the sound server", true},
        {"StoppedAtStart", Start::FrozenServer,
         [](PrivatePulseAudio& server) {
             runFor(stallMs);
             server.thaw();
         },
         "korvelin: cannot play sounds: the sound server does not answer", true},
        {"StartedLate", Start::NoServer,
         [](PrivatePulseAudio& server) {
             runFor(1500);
             server.start();
         },
         "korvelin: cannot play sounds: cannot connect to the sound server", true},
        {"Deaf", Start::DeafServer, wait,
         "korvelin: cannot play sounds: the sound server does not answer", false},
        // A client configuration that never opens: reading it holds up the player's thread
        // for good, and nothing of the game.
        {"BlockingConfiguration", Start::BlockingConfiguration, wait, nullptr, false},
    };
}

class SoundServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(testCues::write(program.filePath("buzz.wav"), testCues::buzz()));
        ASSERT_TRUE(testCues::write(program.filePath("puff.wav"), testCues::puff()));
    }

    bool startServer() {
        if (server.start())
            return true;
        unavailable = server.error();
        return false;
    }

    QTemporaryDir program;
    PrivatePulseAudio server;
    QString unavailable;
};

class ServerFault : public SoundServer, public testing::WithParamInterface<Fault> {};

TEST_P(ServerFault, CostsAtMostSilentCuesAndOneLine) {
    const Fault& fault = GetParam();
    DeafSoundServer deaf;
    QProcessEnvironment environment = server.environment();
    if (fault.start == Start::DeafServer) {
        if (!deaf.start())
            GTEST_SKIP() << "no fake sound server: " << deaf.error().toStdString();
        environment.insert(QStringLiteral("PULSE_SERVER"), deaf.address());
    } else if (fault.start == Start::BlockingConfiguration) {
        const QString fifo = program.filePath("client.conf");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
        environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), fifo);
    } else if (fault.start != Start::NoServer) {
        if (!startServer())
            GTEST_SKIP() << "no private sound server: " << unavailable.toStdString();
        if (fault.start == Start::FrozenServer)
            server.freeze();
    }

    PlayingProbe probe(program.path(), interval, {"buzz.wav"}, environment);
    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(probe.start()) << "the probe did not start";
    runFor(1000);
    fault.befall(server);
    if (fault.start != Start::DeafServer && fault.comesBack) {
        EXPECT_TRUE(
            waitFor([&] { return !listedFor(server, "sink-inputs", probe.processId()).empty(); },
                    comeBackMs))
            << "no cue reached the server once it was back";
        ASSERT_TRUE(server.startRecording()) << server.error().toStdString();
        runFor(1000);
        const std::vector<CuePlay> plays =
            findCues(server.stopRecording().samples, {testCues::samplesOf(testCues::buzz())});
        EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [](const CuePlay& play) {
            return play.cue == 0;
        })) << "no buzz heard once the server was back";
        // Each cue cut short, even while the server was slow to make its stream, has gone.
        EXPECT_TRUE(waitFor(
            [&] { return listedFor(server, "sink-inputs", probe.processId()).size() <= 1; }, 2000))
            << listedFor(server, "sink-inputs", probe.processId()).size()
            << " streams left at the server";
    }
    const qint64 lasted = playing.elapsed();

    const qint64 closing = probe.finish(5000);
    EXPECT_GE(closing, 0) << "the probe did not end once told to";
    EXPECT_LT(closing, promptCloseMs);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_GE(probe.longestCall("load"), 0);
    EXPECT_LT(probe.longestCall("load"), promptCallMs);
    EXPECT_GE(probe.longestCall("play"), 0);
    EXPECT_LT(probe.longestCall("play"), promptCallMs);
    EXPECT_LT(probe.longestCall("close"), promptCloseMs);
    // Its event loop kept the pace throughout: no call held it up.
    EXPECT_GT(probe.plays(), lasted / interval * 3 / 4);
    const QStringList expected = fault.line ? QStringList{fault.line} : QStringList{};
    EXPECT_EQ(unmatchedLines(probe.errorLines(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerFault, testing::ValuesIn(faults()),
                         [](const auto& info) { return std::string(info.param.name); });

QString desktopEntryIcon() {
    QFile entry(QStringLiteral(KORVELIN_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Icon="))
            return QString::fromUtf8(line.mid(5).trimmed());
    return {};
}

// A player who wants the game quieter finds it in the mixer by its name and icon, under the
// game's role, and each stream says which cue it is.
TEST_F(SoundServer, TheMixerShowsTheGameAndWhatItPlays) {
    if (!startServer())
        GTEST_SKIP() << "no private sound server: " << unavailable.toStdString();
    const QString icon = desktopEntryIcon();
    ASSERT_FALSE(icon.isEmpty()) << "no Icon= in " << KORVELIN_DESKTOP_ENTRY;
    // Cues long enough to be listed while they play.
    const std::vector<double> tone = wav::tone(440, 1200);
    ASSERT_TRUE(testCues::write(program.filePath("buzz.wav"), wav::file({}, tone)));
    ASSERT_TRUE(testCues::write(program.filePath("puff.wav"), wav::file({}, tone)));
    PlayingProbe probe(program.path(), 1500, {"buzz.wav", "puff.wav"}, server.environment());
    ASSERT_TRUE(probe.start()) << "the probe did not start";

    std::vector<Properties> clients;
    ASSERT_TRUE(waitFor(
        [&] { return !(clients = listedFor(server, "clients", probe.processId())).empty(); }, 5000))
        << "the player never connected";
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0]["application.name"], "Korvelin");
    EXPECT_EQ(clients[0]["application.icon_name"], icon);

    std::set<QString> names;
    waitFor(
        [&] {
            for (Properties& stream : listedFor(server, "sink-inputs", probe.processId())) {
                EXPECT_EQ(stream["application.name"], "Korvelin");
                EXPECT_EQ(stream["application.icon_name"], icon);
                EXPECT_EQ(stream["media.role"], "game");
                names.insert(stream["media.name"]);
            }
            return names.size() == 2;
        },
        6000);
    EXPECT_EQ(names, (std::set<QString>{"Korvelin: buzz", "Korvelin: puff"}));
    probe.finish(5000);
    EXPECT_EQ(unmatchedLines(probe.errorLines(), {}), "");
}

// A cue asked for while the server is stopped, which the server makes only once it goes on,
// long after its moment, stays silent; the next cue plays as ever. The server is stopped for
// less than the player waits for an answer, so the connection is kept throughout.
TEST_F(SoundServer, ACueTheServerMakesLateStaysSilent) {
    if (!startServer())
        GTEST_SKIP() << "no private sound server: " << unavailable.toStdString();
    ASSERT_TRUE(server.startRecording()) << server.error().toStdString();
    PlayingProbe probe(program.path(), {"buzz.wav"}, server.environment());
    ASSERT_TRUE(probe.start()) << "the probe did not start";
    ASSERT_TRUE(
        waitFor([&] { return !listedFor(server, "clients", probe.processId()).empty(); }, 5000))
        << "the player never connected";
    runFor(300);

    server.freeze();
    probe.play();
    runFor(600);
    server.thaw();
    runFor(500);
    probe.play();
    runFor(500);

    const std::vector<qint16> buzz = testCues::samplesOf(testCues::buzz());
    const std::vector<CuePlay> plays = findCues(server.stopRecording().samples, {buzz});
    std::string heard = "heard:";
    for (const CuePlay& play : plays)
        heard += " cue " + std::to_string(play.cue) + " for " + std::to_string(play.length) +
                 " samples;";
    ASSERT_EQ(plays.size(), 1u) << heard;
    EXPECT_EQ(plays[0].cue, 0) << heard;
    EXPECT_EQ(plays[0].length, buzz.size()) << heard;
    EXPECT_EQ(probe.plays(), 2);
    EXPECT_GE(probe.finish(5000), 0) << "the probe did not end once told to";
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(unmatchedLines(probe.errorLines(), {}), "");
}

// Someone chasing a fault turns the detail on, and reads how the connection and each cue went,
// in order; the one line the loss costs stays as it is.
TEST_F(SoundServer, DetailOnRequestFollowsTheConnectionAndEachCue) {
    if (!startServer())
        GTEST_SKIP() << "no private sound server: " << unavailable.toStdString();
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvelin.*.debug=true"));
    PlayingProbe probe(program.path(), {"buzz.wav"}, environment);
    ASSERT_TRUE(probe.start()) << "the probe did not start";
    ASSERT_TRUE(
        waitFor([&] { return !listedFor(server, "clients", probe.processId()).empty(); }, 5000))
        << "the player never connected";
    probe.play();
    runFor(300);
    server.crash();
    runFor(500);
    EXPECT_GE(probe.finish(5000), 0) << "the probe did not end once told to";

    const QStringList lines = probe.errorLines();
    const QStringList expected{
        "korvelin.sound: sound server: connecting",
        "korvelin.sound: sound server: ready",
        "korvelin.sound: cue 0 starts",
        "korvelin.sound: sound server: waiting to retry",
        "korvelin.sound: sound server: next attempt in 1000 ms",
    };
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = lines.indexOf(line, at);
        EXPECT_GE(at, 0) << "missing, or out of order: " << line.toStdString() << "\nin:\n"
                         << lines.join('\n').toStdString();
        if (at < 0)
            break;
    }
    const QStringList problems = lines.filter(QRegularExpression(QStringLiteral("^korvelin: ")));
    ASSERT_EQ(problems.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(problems[0].startsWith("korvelin: lost the sound server"))
        << problems[0].toStdString();
}

} // namespace
