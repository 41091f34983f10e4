#include "connection_state.h"
#include "cue_stream_state.h"
#include "reconnect_backoff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The sound player's rules of time, on a clock the test sets: when it tries the sound server
// again, when it gives up on a silent one, what a loss costs on stderr, and which cues come too
// late to play.
namespace {

using namespace std::chrono_literals;
using soundClock::Duration;
using soundClock::TimePoint;
using Phase = ConnectionState::Phase;
using Loss = ConnectionState::Loss;
using Report = ConnectionState::Report;
using Due = ConnectionState::Due;

// Figures like the player's own.
constexpr Duration firstRetry = 1s;
constexpr Duration longestRetry = 4s;
constexpr Duration answerLimit = 2s;
constexpr Duration latestStart = 100ms;

const TimePoint start = TimePoint() + 1h;

using Step = std::pair<std::string, Duration>;

struct BackoffCase {
    const char* name;
    Duration first;
    Duration longest;
    // "lose" takes the next delay, which must be the one given; "reset" is a connection that
    // worked.
    std::vector<Step> steps;
};

void PrintTo(const BackoffCase& backoff, std::ostream* out) {
    *out << backoff.name;
}

class Backoff : public testing::TestWithParam<BackoffCase> {};

TEST_P(Backoff, DoublesUpToTheLongestAndStartsAgainAfterASuccess) {
    const BackoffCase& backoff = GetParam();
    ReconnectBackoff delays(backoff.first, backoff.longest);
    int step = 0;
    for (const auto& [what, expected] : backoff.steps) {
        SCOPED_TRACE(testing::Message() << "step " << step++ << ": " << what);
        if (what == "reset") {
            delays.reset();
            continue;
        }
        EXPECT_EQ(delays.next(), expected);
    }
}

const Step reset{"reset", {}};

Step lose(Duration expected) {
    return {"lose", expected};
}

std::vector<Step> followedBy(std::vector<Step> steps, std::size_t times, const Step& step) {
    steps.insert(steps.end(), times, step);
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Backoff,
    testing::Values(BackoffCase{"ThePlayers",
                                firstRetry,
                                longestRetry,
                                {lose(1s), lose(2s), lose(4s), lose(4s), lose(4s), lose(4s), reset,
                                 lose(1s), lose(2s), reset, lose(1s)}},
                    BackoffCase{"CapBetweenDoublings",
                                300ms,
                                1s,
                                {lose(300ms), lose(600ms), lose(1s), lose(1s)}},
                    BackoffCase{"CapAtOnce", 2s, 2s, {lose(2s), lose(2s), reset, lose(2s)}},
                    // A server away for an hour.
                    BackoffCase{"StaysCapped", firstRetry, longestRetry,
                                followedBy({lose(1s), lose(2s)}, 900, lose(4s))}),
    [](const auto& info) { return std::string(info.param.name); });

ConnectionState connection() {
    return ConnectionState(ReconnectBackoff(firstRetry, longestRetry), answerLimit);
}

// The moment the next attempt is due, found by asking just before and at each moment.
void expectRetryAt(const ConnectionState& state, TimePoint at) {
    EXPECT_EQ(state.nextDeadline(), at);
    EXPECT_EQ(state.due(at - 1ms), Due::Nothing);
    EXPECT_EQ(state.due(at), Due::Connect);
}

// A server that is never there: each attempt fails at once, and the attempts come 1, 2, 4, 4,
// 4 s apart; one that lets the player in, and is lost again, is tried after 1 s once more.
TEST(Connection, RetriesAtTheBackoffsPaceAndAfresh) {
    ConnectionState state = connection();
    TimePoint now = start;
    state.connecting(now);
    EXPECT_EQ(state.lose(Loss::Failed, now), Report::CannotConnect);
    for (const Duration delay : {1s, 2s, 4s, 4s, 4s}) {
        SCOPED_TRACE(testing::Message() << "after " << (now - start) / 1ms << " ms");
        EXPECT_EQ(state.phase(), Phase::WaitingToRetry);
        expectRetryAt(state, now + delay);
        now += delay;
        state.connecting(now);
        EXPECT_EQ(state.lose(Loss::Failed, now), Report::None) << "the loss was told already";
    }
    now += 4s;
    state.connecting(now);
    state.ready();
    EXPECT_EQ(state.nextDeadline(), std::nullopt);
    EXPECT_EQ(state.due(now + 1h), Due::Nothing);
    now += 10min;
    EXPECT_EQ(state.lose(Loss::Failed, now), Report::Lost);
    expectRetryAt(state, now + 1s);
}

// A server that takes the connection and says nothing is given up on after the answer limit,
// and so is one that stops answering a stream; one that answers in time is not.
TEST(Connection, GivesUpOnASilentServerAtTheAnswerLimit) {
    ConnectionState state = connection();
    state.connecting(start);
    EXPECT_EQ(state.nextDeadline(), start + answerLimit);
    EXPECT_EQ(state.due(start + answerLimit - 1ms), Due::Nothing);
    EXPECT_EQ(state.due(start + answerLimit), Due::GiveUp);
    EXPECT_EQ(state.lose(Loss::Silent, start + answerLimit), Report::NoAnswer);
    expectRetryAt(state, start + answerLimit + firstRetry);

    TimePoint now = start + 10s;
    state.connecting(now);
    state.ready();
    state.expectAnswer(now);
    // A second request before the first is answered does not move the limit.
    state.expectAnswer(now + 1s);
    EXPECT_EQ(state.due(now + answerLimit), Due::GiveUp);
    state.answered();
    EXPECT_EQ(state.due(now + 1h), Due::Nothing);
    now += 1min;
    state.expectAnswer(now);
    EXPECT_EQ(state.due(now + answerLimit), Due::GiveUp);
    EXPECT_EQ(state.lose(Loss::Silent, now + answerLimit), Report::StoppedAnswering);
}

struct ReportCase {
    const char* name;
    bool everReady;
    Loss loss;
    Report report;
};

void PrintTo(const ReportCase& report, std::ostream* out) {
    *out << report.name;
}

class LossReport : public testing::TestWithParam<ReportCase> {};

// Each loss costs one line, which says whether the server was ever there; a second loss costs
// nothing until the server has let the player in again.
TEST_P(LossReport, IsToldOnceUntilTheServerIsBack) {
    const ReportCase& report = GetParam();
    ConnectionState state = connection();
    state.connecting(start);
    if (report.everReady)
        state.ready();
    EXPECT_EQ(state.lose(report.loss, start), report.report);
    EXPECT_EQ(state.lose(report.loss, start), Report::None) << "the same loss, twice";
    state.connecting(start + 1s);
    EXPECT_EQ(state.lose(report.loss, start + 1s), Report::None);
    state.connecting(start + 3s);
    state.ready();
    EXPECT_EQ(state.lose(report.loss, start + 5s),
              report.loss == Loss::Failed ? Report::Lost : Report::StoppedAnswering);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LossReport,
    testing::Values(ReportCase{"Refused", false, Loss::Failed, Report::CannotConnect},
                    ReportCase{"Deaf", false, Loss::Silent, Report::NoAnswer},
                    ReportCase{"Broken", true, Loss::Failed, Report::Lost},
                    ReportCase{"Stalled", true, Loss::Silent, Report::StoppedAnswering}),
    [](const auto& info) { return std::string(info.param.name); });

struct LateCase {
    const char* name;
    // From the request to the server's answer.
    Duration answer;
    bool plays;
};

void PrintTo(const LateCase& late, std::ostream* out) {
    *out << late.name;
}

class LateCue : public testing::TestWithParam<LateCase> {};

// A cue whose stream the server makes only after the latest start stays silent.
TEST_P(LateCue, PlaysOnlyIfItsStreamComesInTime) {
    CueStreamState cue(latestStart);
    cue.open(1, start);
    EXPECT_EQ(cue.phase(), CueStreamState::Phase::Opening);
    EXPECT_EQ(cue.made(start + GetParam().answer), GetParam().plays);
    EXPECT_EQ(cue.phase(),
              GetParam().plays ? CueStreamState::Phase::Playing : CueStreamState::Phase::Ended);
}

// So does one that waits for the connection that long.
TEST_P(LateCue, PlaysAfterTheConnectionOnlyIfItComesInTime) {
    CueStreamState cue(latestStart);
    cue.waitForConnection(1, start);
    const std::optional<int> opened = cue.connectionReady(start + GetParam().answer);
    EXPECT_EQ(opened, GetParam().plays ? std::optional<int>(1) : std::nullopt);
    EXPECT_EQ(cue.phase(), CueStreamState::Phase::None);
    EXPECT_EQ(cue.connectionReady(start + GetParam().answer), std::nullopt)
        << "the connection played a cue twice";
}

INSTANTIATE_TEST_SUITE_P(Delays, LateCue,
                         testing::Values(LateCase{"AtOnce", 0ms, true},
                                         LateCase{"OnTime", 40ms, true},
                                         LateCase{"AtTheLimit", latestStart, true},
                                         LateCase{"JustLate", latestStart + 1ms, false},
                                         LateCase{"TooLate", 500ms, false},
                                         LateCase{"AfterAStall", 1min, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cue's stream runs its course: it plays, hands over its samples, plays out and ends; the
// next request starts the count afresh from its own moment.
TEST(CueStream, EachRequestIsTimedFromItsOwnMoment) {
    CueStreamState cue(latestStart);
    cue.open(0, start);
    ASSERT_TRUE(cue.made(start + 10ms));
    cue.handedOver();
    EXPECT_EQ(cue.phase(), CueStreamState::Phase::Draining);
    cue.end();
    EXPECT_EQ(cue.phase(), CueStreamState::Phase::Ended);
    cue.clear();
    cue.open(1, start + 10s);
    EXPECT_EQ(cue.cue(), 1);
    EXPECT_TRUE(cue.made(start + 10s + 50ms));
}

} // namespace
