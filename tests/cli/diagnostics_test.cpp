/*
 * Checks what the diagnostics write to stderr by running them in a forked child, since both the
 * installed handler and a death by signal would otherwise hit the test runner itself. runChild
 * sets up the child's stderr as a pipe, waits for the end and collects the text. The parameterized
 * cases compare that text exactly, while the two stream tests only ask that the child exits by
 * itself with 0.
 */
#include "diagnostics.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(partLog, "korvelin.part", QtWarningMsg)
Q_LOGGING_CATEGORY(foreignLog, "qt.part", QtWarningMsg)

namespace {

// What a child process that installs the diagnostics and then runs say() wrote to its stderr,
// and how it ended. The child's stderr is a pipe this process reads, unless the case takes it.
struct Outcome {
    std::string written;
    int status = 0;
    bool ended = false;
};

enum class Stream { Read, Full, Closed };

Outcome runChild(Stream stream, const std::function<void()>& say) {
    int pipeEnds[2];
    // The default outcome has ended false, so it fails endedNormally.
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        // Were the child to keep this read end, its pipe would still have a reader after the
        // parent closed its own, and Closed would test nothing.
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (stream == Stream::Full) {
            // Non-blocking only for the filling, so that the loop ends with a failed write once
            // the pipe has no room. A pipe of 65536 bytes takes 16 fillers of 4096.
            fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
            const std::string filler(4096, 'x');
            while (write(STDERR_FILENO, filler.data(), filler.size()) > 0) {
            }
            // Blocking again, so that the diagnostics start from an ordinary stderr that is full.
            fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) & ~O_NONBLOCK);
        }
        installDiagnostics();
        say();
        // Leaves without returning into the copied test runner or running its exit handlers.
        _exit(0);
    }
    // While the parent held a write end, the read loop below would never meet the end of the file.
    close(pipeEnds[1]);
    if (stream == Stream::Closed)
        close(pipeEnds[0]);
    Outcome outcome;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The pipe is read only after the child has ended, so a case must write less than the pipe
    // holds, or it waits until the deadline and is killed.
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(child, &outcome.status, WNOHANG) == child) {
            outcome.ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!outcome.ended) {
        kill(child, SIGKILL);
        // Reaps the killed child. The ended flag stays false, so a timeout counts as a failure
        // whatever the status says.
        waitpid(child, &outcome.status, 0);
    }
    if (stream == Stream::Read) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            outcome.written.append(buffer, std::size_t(got));
    }
    if (stream != Stream::Closed)
        close(pipeEnds[0]);
    return outcome;
}

bool endedNormally(const Outcome& outcome) {
    return outcome.ended && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0;
}

// The rules are Qt logging filter rules, empty to keep the categories' defaults, and expected is
// the whole of stderr, line breaks included.
struct Case {
    const char* name;
    const char* rules;
    std::function<void()> say;
    const char* expected;
};

class Diagnostics : public testing::TestWithParam<Case> {};

TEST_P(Diagnostics, WritesWhatAPlayerOrAMaintainerShouldSee) {
    const Case& c = GetParam();
    const Outcome outcome = runChild(Stream::Read, [&c] {
        // Runs in the child, so the rules of one case never reach the next.
        if (*c.rules)
            QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        c.say();
    });
    ASSERT_TRUE(endedNormally(outcome));
    EXPECT_EQ(outcome.written, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Diagnostics,
    testing::Values(Case{"a problem is one plain line", "",
                         [] { qCWarning(partLog, "cannot play %s", "buzz.wav"); },
                         "korvelin: cannot play buzz.wav\n"},
                    Case{"detail is off unless asked for", "",
                         [] {
                             qCDebug(partLog, "connecting");
                             qCInfo(partLog, "connected");
                         },
                         ""},
                    Case{"detail asked for names its part", "korvelin.*.debug=true",
                         [] {
                             qCDebug(partLog, "connecting");
                             qCWarning(partLog, "lost it");
                         },
                         "korvelin.part: connecting\nkorvelin: lost it\n"},
                    Case{"problems can be turned off", "korvelin.part.warning=false",
                         [] { qCWarning(partLog, "cannot play"); }, ""},
                    Case{"another category keeps Qt's form", "",
                         [] { qCWarning(foreignLog, "something of Qt's"); },
                         "qt.part: something of Qt's\n"}),
    [](const testing::TestParamInfo<Case>& info) {
        // Googletest allows no spaces or punctuation in these names: "detail is off unless asked
        // for" becomes "detailisoffunlessaskedfor".
        std::string name;
        for (const char c : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

// Neither a stderr that is full nor one nobody reads may hold up or end the program.
TEST(DiagnosticsStream, AFullPipeDropsTheLineAndDoesNotWait) {
    const Outcome outcome = runChild(Stream::Full, [] { qCWarning(partLog, "cannot play"); });
    EXPECT_TRUE(endedNormally(outcome)) << "the child waited on its full stderr, or died";
}

TEST(DiagnosticsStream, AClosedPipeDropsTheLineAndDoesNotEndTheProgram) {
    const Outcome outcome = runChild(Stream::Closed, [] {
        qCWarning(partLog, "cannot play");
        writeErrorLine("korvelin: lost the display\n");
    });
    EXPECT_TRUE(endedNormally(outcome)) << "the child was ended by its closed stderr";
}

} // namespace
