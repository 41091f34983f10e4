#include "bad_files.h"
#include "error_lines.h"
#include "player_probe.h"
#include "test_cues.h"

#include "sound_player.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// How the one line about the missing sound server starts; it comes from the player's own
// thread, before or after the lines about the files.
const QString noServer = QStringLiteral("korvelin: cannot play sounds: ");

// Catches what is written to stderr, at the file descriptor, as the program's user would see it.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        if (file.open())
            dup2(file.handle(), STDERR_FILENO);
    }

    ~StderrCapture() {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QStringList lines() {
        std::fflush(stderr);
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryFile file;
    int saved;
};

// A player on a machine with no sound server at all (the test's main arranges that, for this
// process and the probes it runs).
class PlayerWithoutDevice : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }

    QString cue(const char* name) const { return QDir(program).filePath(QLatin1String(name)); }

    bool writeGood(const char* name) const {
        const bool puff = QLatin1String(name) == QLatin1String("puff.wav");
        return testCues::write(cue(name), puff ? testCues::puff() : testCues::buzz());
    }

    ProbeRun play(const QStringList& files) const {
        return runProbe(program, files, QProcessEnvironment::systemEnvironment());
    }

    QTemporaryDir scratch;
    const QString program = scratch.path();
};

QString cannotPlay(const QString& path, const char* reason) {
    return QStringLiteral("korvelin: cannot play %1: %2").arg(path, QLatin1String(reason));
}

TEST_F(PlayerWithoutDevice, SaysSoOnceAndQuitsAtOnce) {
    ASSERT_TRUE(writeGood("buzz.wav"));
    ASSERT_TRUE(writeGood("puff.wav"));
    const ProbeRun run = play({"buzz.wav", "puff.wav", "buzz.wav"});
    ASSERT_TRUE(run.finished) << "the player hung";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(unmatchedLines(run.errorLines, {noServer}), "");
    EXPECT_EQ(run.output, QString());
}

class BadFileWithoutDevice : public PlayerWithoutDevice,
                             public testing::WithParamInterface<BadFile> {};

// The bad file is reported once, however often it is chosen and however its path is spelled;
// the good one beside it costs nothing.
TEST_P(BadFileWithoutDevice, IsReportedOnceAndTheGameGoesOn) {
    ASSERT_TRUE(GetParam().make(cue("buzz.wav")));
    ASSERT_TRUE(writeGood("puff.wav"));
    const ProbeRun run = play({"buzz.wav", "puff.wav", "./buzz.wav", "buzz.wav"});
    ASSERT_TRUE(run.finished) << "the player hung";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        unmatchedLines(run.errorLines, {noServer, cannotPlay(cue("buzz.wav"), GetParam().reason)}),
        "");
    EXPECT_EQ(run.output, QString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadFileWithoutDevice, testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerWithoutDevice, ReportsEachBadFileOnItsOwnLine) {
    ASSERT_TRUE(testCues::write(cue("buzz.wav"), {}));
    ASSERT_TRUE(testCues::write(cue("puff.wav"), "text"));
    const ProbeRun run = play({"buzz.wav", "puff.wav"});
    ASSERT_TRUE(run.finished) << "the player hung";
    const QStringList files{cannotPlay(cue("buzz.wav"), "the file is empty"),
                            cannotPlay(cue("puff.wav"), "it is not a WAV file")};
    EXPECT_EQ(unmatchedLines(run.errorLines, QStringList{noServer} + files), "");
    QStringList fileLines = run.errorLines;
    fileLines.removeIf([](const QString& line) { return line.startsWith(noServer); });
    EXPECT_EQ(fileLines, files);
}

// A file other than the two cues is looked at when the game first chooses it, and only then.
TEST_F(PlayerWithoutDevice, ChecksAnotherFileOnceWhenFirstChosen) {
    ASSERT_TRUE(writeGood("buzz.wav"));
    ASSERT_TRUE(writeGood("puff.wav"));
    const ProbeRun run = play({"other.wav", "buzz.wav", "other.wav"});
    ASSERT_TRUE(run.finished) << "the player hung";
    EXPECT_EQ(unmatchedLines(run.errorLines,
                             {noServer, cannotPlay(cue("other.wav"), "the file does not exist")}),
              "");
}

// Loading waits for load(): before it nothing is read or reported, and after it each file is
// reported once, however often load() and playSound() are called.
TEST_F(PlayerWithoutDevice, ReadsNothingUntilLoaded) {
    ASSERT_TRUE(testCues::write(cue("buzz.wav"), {}));
    ASSERT_TRUE(writeGood("puff.wav"));
    StderrCapture errors;
    SoundPlayer player(program);
    player.setSoundFile(cue("buzz.wav").toStdString());
    player.playSound();
    EXPECT_EQ(errors.lines(), QStringList());
    player.load();
    player.playSound();
    player.load();
    player.playSound();
    // The player's own thread finds there is no server, a moment later.
    const QDeadlineTimer deadline(2000);
    while (errors.lines().size() < 2 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(unmatchedLines(errors.lines(),
                             {noServer, cannotPlay(cue("buzz.wav"), "the file is empty")}),
              "");
}

} // namespace
