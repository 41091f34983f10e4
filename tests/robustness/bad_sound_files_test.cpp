#include "bad_files.h"
#include "error_lines.h"
#include "fresh_user.h"
#include "game_process.h"
#include "private_pulse_audio.h"
#include "process_ending.h"
#include "test_cues.h"
#include "wav_builder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString buildDirectory = QStringLiteral(KORVELIN_PROGRAM_DIR);

// Makes a sound file at a path; false if it could not.
using Maker = std::function<bool(const QString&)>;

bool copyOfBuild(const QString& path) {
    return QFile::copy(QDir(buildDirectory).filePath(QFileInfo(path).fileName()), path);
}

Maker playable(const wav::Layout& layout) {
    return [layout](const QString& path) {
        return testCues::write(path,
                               wav::file(layout, wav::sweep(300, 700, 90, layout.sampleRate)));
    };
}

const BadFile& badFile(std::string_view name) {
    const auto& files = badFiles();
    return *std::find_if(files.begin(), files.end(),
                         [&](const BadFile& file) { return file.name == name; });
}

// What lies next to the program. buzz.wav is the cue of every flash; puff.wav plays only after
// a wrong click.
struct SoundCase {
    std::string name;
    Maker buzz = copyOfBuild;
    // The start of what the one line about buzz.wav says, or null if it plays.
    const char* buzzReason = nullptr;
    Maker puff = copyOfBuild;
    const char* puffReason = nullptr;
};

std::vector<SoundCase> allCases() {
    std::vector<SoundCase> cases{{.name = "GoodFiles"}};
    for (const BadFile& bad : badFiles())
        cases.push_back({.name = bad.name, .buzz = bad.make, .buzzReason = bad.reason});
    cases.push_back({.name = "EightBit", .buzz = playable({.bits = 8})});
    cases.push_back({.name = "TwentyFourBit", .buzz = playable({.bits = 24})});
    cases.push_back({.name = "Float", .buzz = playable({.tag = 3, .bits = 32})});
    cases.push_back({.name = "ExtensibleTwentyFourBitAt48kHz",
                     .buzz = playable({.sampleRate = 48000, .bits = 24, .extensible = true})});
    cases.push_back({.name = "BothBad",
                     .buzz = badFile("TruncatedData").make,
                     .buzzReason = badFile("TruncatedData").reason,
                     .puff = badFile("Text").make,
                     .puffReason = badFile("Text").reason});
    return cases;
}

std::vector<SoundCase> someCases(std::initializer_list<std::string> names) {
    std::vector<SoundCase> chosen;
    for (const SoundCase& c : allCases())
        if (std::find(names.begin(), names.end(), c.name) != names.end())
            chosen.push_back(c);
    return chosen;
}

// Counts the playback streams a sound server opens, as it reports them.
class StreamWatch {
public:
    explicit StreamWatch(const PrivatePulseAudio& server) : server(server) {}
    ~StreamWatch() { killProcess(events); }

    // Subscribes to the server's events; true once the subscription is known to be live.
    bool start() {
        events.setProcessEnvironment(server.environment());
        events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        return events.waitForStarted() && sync();
    }

    // Connects another client and waits for the server to report it: every event before that
    // has then been read. Until the subscription is live, the report never comes; so it tries
    // again.
    bool sync() {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const int before = count("Event 'new' on client");
            if (server.playbackStreams() < 0)
                return false;
            if (GameProcess::waitFor([&] { return count("Event 'new' on client") > before; }, 300))
                return true;
        }
        return false;
    }

    int streamsOpened() { return count("Event 'new' on sink-input"); }

private:
    int count(const char* event) {
        seen += events.readAllStandardOutput();
        return int(seen.count(event));
    }

    const PrivatePulseAudio& server;
    QProcess events;
    QByteArray seen;
};

enum class Sound { Server, NoServer };

void PrintTo(const SoundCase& files, std::ostream* out) {
    *out << files.name;
}
void PrintTo(Sound sound, std::ostream* out) {
    *out << (sound == Sound::Server ? "with a sound server" : "with no sound server");
}

class BadSoundFiles : public testing::TestWithParam<std::tuple<Sound, SoundCase>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isValid() && folder.isValid());
        if (withServer()) {
            server = std::make_unique<PrivatePulseAudio>();
            if (!server->start())
                GTEST_SKIP() << "no private sound server: " << server->error().toStdString();
        }
    }

    bool withServer() const { return std::get<Sound>(GetParam()) == Sound::Server; }
    const SoundCase& files() const { return std::get<SoundCase>(GetParam()); }
    QString cue(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // The program and its sound files in a folder of their own, as an installation holds them.
    bool install() const {
        const QString program = folder.filePath("korvelin");
        return QFile::copy(QStringLiteral(KORVELIN_BINARY), program) &&
               QFile::setPermissions(program, QFile::permissions(KORVELIN_BINARY)) &&
               files().buzz(cue("buzz.wav")) && files().puff(cue("puff.wav"));
    }

    // The start of each line, in any order: the one about the sound server comes from the
    // player's own thread.
    QStringList expectedLines() const {
        QStringList lines;
        if (!withServer())
            lines << "korvelin: cannot play sounds: ";
        const auto add = [&](const char* name, const char* reason) {
            if (reason)
                lines << QStringLiteral("korvelin: cannot play %1: %2").arg(cue(name), reason);
        };
        add("buzz.wav", files().buzzReason);
        add("puff.wav", files().puffReason);
        return lines;
    }

    FreshUser user;
    QTemporaryDir folder;
    std::unique_ptr<PrivatePulseAudio> server;
};

TEST_P(BadSoundFiles, StartsAtOnceSaysSoOnceAndClosesAtOnce) {
    ASSERT_TRUE(install());
    GameProcess game(folder.filePath("korvelin"), user.environment(server.get()));
    ASSERT_TRUE(game.start()) << game.error().toStdString();
    EXPECT_LT(game.msToBoard(), 5000) << "the window is not drawn at once";

    std::optional<StreamWatch> streams;
    int before = 0;
    if (server) {
        streams.emplace(*server);
        ASSERT_TRUE(streams->start()) << "cannot watch the sound server";
        // Once it has loaded the files, the player connects for playback with a stream that
        // plays nothing; only the streams that come after Restart count.
        GameProcess::waitFor([] { return false; }, 800);
        ASSERT_TRUE(streams->sync());
        before = streams->streamsOpened();
    }
    // The first flash plays buzz.wav; once it is over, the status asks for the player's go.
    game.click(GameProcess::restartButton);
    EXPECT_TRUE(GameProcess::waitFor([&] { return game.statusShown(); }, 5000))
        << "no flash was played after Restart";
    if (streams) {
        const bool plays = files().buzzReason == nullptr;
        if (plays) {
            EXPECT_TRUE(
                GameProcess::waitFor([&] { return streams->streamsOpened() > before; }, 3000))
                << "buzz.wav did not play";
        }
        ASSERT_TRUE(streams->sync());
        if (!plays) {
            EXPECT_EQ(streams->streamsOpened(), before)
                << "a refused file reached the sound server";
        }
    }

    const qint64 closing = game.closeWithKeys(3000);
    EXPECT_GE(closing, 0) << "the program did not end when its window was closed";
    EXPECT_TRUE(game.exitedCleanly());
    EXPECT_EQ(game.exitCode(), 0);

    const QStringList lines = game.errorLines();
    EXPECT_EQ(unmatchedLines(lines, expectedLines()), "");
    EXPECT_EQ(game.output(), "");

    std::printf("window after %lld ms, board drawn after %lld ms, ended %lld ms after Ctrl+Q\n",
                game.msToWindow(), game.msToBoard(), closing);
    for (const QString& line : lines)
        std::printf("stderr: %s\n", qPrintable(line));
}

std::string caseName(const testing::TestParamInfo<BadSoundFiles::ParamType>& info) {
    return std::get<SoundCase>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(WithSoundServer, BadSoundFiles,
                         testing::Combine(testing::Values(Sound::Server),
                                          testing::ValuesIn(allCases())),
                         caseName);

// "No audio device": one line for that, one for each bad file, and a silent game.
INSTANTIATE_TEST_SUITE_P(WithoutSoundServer, BadSoundFiles,
                         testing::Combine(testing::Values(Sound::NoServer),
                                          testing::ValuesIn(someCases({"GoodFiles", "TruncatedData",
                                                                       "Huge", "TwentyFourBit",
                                                                       "BothBad"}))),
                         caseName);

} // namespace
