#include "bad_files.h"
#include "cue_finder.h"
#include "event_wait.h"
#include "player_probe.h"
#include "private_pulse_audio.h"
#include "sound_player.h"
#include "test_cues.h"
#include "wav_builder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Clock = Recording::Clock;

using eventWait::runFor;

bool waitFor(const std::function<bool()>& done, int ms) {
    return eventWait::until(done, ms);
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double msOf(std::size_t samples) {
    return 1000.0 * double(samples) / Recording::sampleRate;
}

// One private sound server for all the cases a process runs, started once: the cases only
// need it to play and record.
class RealAudio : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new PrivatePulseAudio;
        if (server->start())
            server->useInThisProcess();
        else
            unavailable = server->error();
    }

    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!unavailable.isEmpty())
            GTEST_SKIP() << "no private sound server: " << unavailable.toStdString();
        ASSERT_TRUE(program.isValid());
    }

    QString cue(const char* name) const { return program.filePath(QLatin1String(name)); }

    // Starts recording and lets the fresh server settle, so the onsets that matter do not slip.
    bool record() const {
        if (!server->startRecording())
            return false;
        runFor(300);
        return true;
    }

    static inline PrivatePulseAudio* server = nullptr;
    static inline QString unavailable;
    QTemporaryDir program;
};

struct Step {
    int at;
    const char* file;
};

// The cues as the game plays them: a whole buzz, a buzz cut short by the next click's buzz, and
// a buzz cut short by the failure puff, which then plays out.
TEST_F(RealAudio, CuesStartPromptlyOneAtATime) {
    const QByteArray buzz = testCues::buzz(), puff = testCues::puff();
    ASSERT_TRUE(testCues::write(cue("buzz.wav"), buzz));
    ASSERT_TRUE(testCues::write(cue("puff.wav"), puff));
    ASSERT_TRUE(record()) << server->error().toStdString();
    // Loading plays nothing; from then on the player must not look at the files again.
    SoundPlayer player(program.path());
    player.load();
    ASSERT_TRUE(testCues::write(cue("buzz.wav"), "not a sound any more"));
    ASSERT_TRUE(QFile::remove(cue("puff.wav")));

    const std::vector<Step> steps{{0, "buzz.wav"},
                                  {250, "buzz.wav"},
                                  {290, "buzz.wav"},
                                  {550, "buzz.wav"},
                                  {600, "puff.wav"}};
    std::vector<Clock::time_point> called(steps.size()), returned(steps.size());
    QObject context;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        QTimer::singleShot(steps[i].at, Qt::PreciseTimer, &context, [&, i] {
            called[i] = Clock::now();
            player.setSoundFile(QDir::toNativeSeparators(cue(steps[i].file)).toStdString());
            player.playSound();
            returned[i] = Clock::now();
        });
    }
    runFor(steps.back().at + 500);
    const Recording recording = server->stopRecording();

    const std::vector<qint16> buzzSamples = testCues::samplesOf(buzz);
    const std::vector<qint16> puffSamples = testCues::samplesOf(puff);
    const std::vector<CuePlay> plays = findCues(recording.samples, {buzzSamples, puffSamples});
    // On failure: what was heard, and the recording itself to listen to.
    const auto keep = [&] {
        const QString path = QDir::temp().filePath("korvelin-sound-recording.wav");
        recording.writeWav(path);
        std::string heard = "heard:";
        for (const CuePlay& play : plays)
            heard += " cue " + std::to_string(play.cue) + " at " +
                     std::to_string(msOf(play.start)) + " ms for " +
                     std::to_string(msOf(play.length)) + " ms;";
        return heard + " recording kept in " + path.toStdString();
    };
    ASSERT_EQ(plays.size(), steps.size()) << keep();
    const std::vector<std::size_t> fullLength{buzzSamples.size(), 0, buzzSamples.size(), 0,
                                              puffSamples.size()};
    for (std::size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "cue " << i << " at " << steps[i].at << " ms");
        EXPECT_EQ(plays[i].cue, QLatin1String(steps[i].file) == QLatin1String("puff.wav") ? 1 : 0)
            << keep();
        // Measured, not asserted: how long the call took and when the sink mixed the sound in.
        RecordProperty("cue" + std::to_string(i),
                       std::to_string(msBetween(called[i], returned[i])) +
                           " ms in playSound, reached the sink " +
                           std::to_string(msBetween(called[i], recording.timeOf(plays[i].start))) +
                           " ms after the call");
        if (fullLength[i] > 0) {
            EXPECT_EQ(plays[i].length, fullLength[i]) << "played out in part only; " << keep();
        } else {
            // Cut short: it stops where the next cue starts, and that one plays clean, unmixed.
            EXPECT_LT(plays[i].length, buzzSamples.size()) << keep();
            EXPECT_LE(plays[i].start + plays[i].length, plays[i + 1].start + 32) << keep();
        }
        // A sound can start no sooner than its call returns, which on a busy machine can be a
        // while after the call began.
        if (i > 0) {
            const double heard = msOf(plays[i].start - plays[i - 1].start);
            const double asked = msBetween(returned[i - 1], returned[i]);
            EXPECT_NEAR(heard, asked, 30) << keep();
        }
    }

    // Once quiet, the player lets the output go: only the fixture's stream of zeros is left.
    EXPECT_TRUE(waitFor([] { return server->playbackStreams() == 1; }, 2000));
}

struct Variant {
    wav::Layout layout;
    int milliseconds;
};

// Files in the other formats a WAV may hold play too, each for its whole length; so does a file
// shorter than the output's buffer.
TEST_F(RealAudio, OddFormatsPlay) {
    const std::vector<Variant> variants{
        {{1, 1, 44100, 8}, 90},  {{1, 2, 48000, 24}, 90},       {{1, 2, 22050, 32}, 90},
        {{3, 1, 44100, 32}, 90}, {{1, 2, 96000, 16, true}, 90}, {{3, 2, 48000, 32, true}, 90},
        {{1, 1, 44100, 16}, 20}};
    ASSERT_TRUE(record()) << server->error().toStdString();
    for (const auto& [layout, milliseconds] : variants) {
        std::vector<double> samples;
        for (const double s : wav::sweep(300, 700, milliseconds, layout.sampleRate))
            samples.insert(samples.end(), std::size_t(layout.channels), s);
        ASSERT_TRUE(testCues::write(cue("buzz.wav"), wav::file(layout, samples)));
        ASSERT_TRUE(testCues::write(cue("puff.wav"), testCues::puff()));
        SoundPlayer player(program.path());
        player.load();
        player.setSoundFile(cue("buzz.wav").toStdString());
        player.playSound();
        runFor(200);
    }
    const Recording recording = server->stopRecording();

    // Each stretch of sound, stretches less than 10 ms apart counting as one.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < recording.samples.size(); ++i) {
        if (std::abs(int(recording.samples[i])) < 300)
            continue;
        if (spans.empty() || i - spans.back().second > 441)
            spans.emplace_back(i, i);
        spans.back().second = i;
    }
    std::string heard;
    for (const auto& [first, last] : spans)
        heard += std::to_string(msOf(last + 1 - first)) + " ms; ";
    ASSERT_EQ(spans.size(), variants.size()) << "heard " << heard;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(testing::Message() << "variant " << v);
        const auto [first, last] = spans[v];
        // The sweep averages 500 Hz, so it crosses zero once a millisecond; samples decoded
        // wrong would sound like noise.
        int crossings = 0;
        for (std::size_t i = first; i < last; ++i)
            crossings += (recording.samples[i] < 0) != (recording.samples[i + 1] < 0);
        EXPECT_NEAR(msOf(last + 1 - first), variants[v].milliseconds, 5) << "heard " << heard;
        EXPECT_NEAR(crossings, variants[v].milliseconds, 4);
    }
}

// With a sound device present, a bad file still costs exactly one line and nothing else is
// printed; a good pair of files prints nothing at all.
TEST_F(RealAudio, BadFilesCostOneLineEach) {
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        const QString directory = program.filePath(QLatin1String(bad.name));
        ASSERT_TRUE(QDir().mkpath(directory));
        ASSERT_TRUE(bad.make(QDir(directory).filePath("buzz.wav")));
        ASSERT_TRUE(testCues::write(QDir(directory).filePath("puff.wav"), testCues::puff()));
        const ProbeRun run =
            runProbe(directory, {"buzz.wav", "puff.wav", "buzz.wav"}, server->environment());
        ASSERT_TRUE(run.finished) << "the player hung";
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.join('\n').toStdString();
        EXPECT_TRUE(run.errorLines[0].startsWith(
            QStringLiteral("korvelin: cannot play %1: %2")
                .arg(QDir(directory).filePath("buzz.wav"), QLatin1String(bad.reason))))
            << run.errorLines[0].toStdString();
    }
    ASSERT_TRUE(testCues::write(cue("buzz.wav"), testCues::buzz()));
    ASSERT_TRUE(testCues::write(cue("puff.wav"), testCues::puff()));
    const ProbeRun run = runProbe(program.path(), {"buzz.wav", "puff.wav"}, server->environment());
    ASSERT_TRUE(run.finished) << "the player hung";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorLines, QStringList());
}

} // namespace
