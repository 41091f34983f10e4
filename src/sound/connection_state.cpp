/*
 * Tracks the connection's phase and two optional deadlines, one for an awaited answer and one for
 * the next attempt. It never waits or reads a clock: callers pass the time in, act on what due()
 * returns, and use nextDeadline() to know how long they may sleep. Acting means calling back,
 * since due() changes nothing and repeats its answer until lose() or connecting() moves the
 * deadlines.
 */
#include "connection_state.h"

#include "sound_log.h"

namespace {

const char* nameOf(ConnectionState::Phase phase) {
    switch (phase) {
    case ConnectionState::Phase::Connecting:
        return "connecting";
    case ConnectionState::Phase::Ready:
        return "ready";
    case ConnectionState::Phase::WaitingToRetry:
        return "waiting to retry";
    }
    return "";
}

} // namespace

ConnectionState::ConnectionState(ReconnectBackoff backoff, soundClock::Duration answerLimit)
    : backoff(backoff), answerLimit(answerLimit) {}

void ConnectionState::connecting(soundClock::TimePoint now) {
    enter(Phase::Connecting);
    retryAt.reset();
    answerBy = now + answerLimit;
}

void ConnectionState::unavailable(soundClock::TimePoint now) {
    enter(Phase::WaitingToRetry);
    answerBy.reset();
    retryAt = now + backoff.longest();
}

void ConnectionState::ready() {
    enter(Phase::Ready);
    everReady = true;
    lossTold = false;
    answerBy.reset();
    backoff.reset();
}

ConnectionState::Report ConnectionState::lose(Loss loss, soundClock::TimePoint now) {
    // Returning before backoff.next() keeps a second report of the same loss from moving the retry
    // later.
    if (current == Phase::WaitingToRetry)
        return Report::None;
    enter(Phase::WaitingToRetry);
    answerBy.reset();
    retryAt = now + backoff.next();
    qCDebug(soundLog)
        << "sound server: next attempt in"
        << std::chrono::duration_cast<std::chrono::milliseconds>(*retryAt - now).count() << "ms";
    // The retry is already scheduled by now, so an untold loss is still followed by an attempt.
    if (lossTold)
        return Report::None;
    lossTold = true;
    if (!everReady)
        return loss == Loss::Failed ? Report::CannotConnect : Report::NoAnswer;
    return loss == Loss::Failed ? Report::Lost : Report::StoppedAnswering;
}

void ConnectionState::expectAnswer(soundClock::TimePoint now) {
    // A running deadline is not extended: with a limit of 2 s, requests at 0 s and 1.5 s both
    // expire at 2 s. Otherwise steady requests could keep a silent server from ever being dropped.
    if (!answerBy)
        answerBy = now + answerLimit;
}

void ConnectionState::answered() {
    answerBy.reset();
}

ConnectionState::Due ConnectionState::due(soundClock::TimePoint now) const {
    if (answerBy && now >= *answerBy)
        return Due::GiveUp;
    if (current == Phase::WaitingToRetry && retryAt && now >= *retryAt)
        return Due::Connect;
    return Due::Nothing;
}

std::optional<soundClock::TimePoint> ConnectionState::nextDeadline() const {
    if (answerBy && (!retryAt || *answerBy < *retryAt))
        return answerBy;
    return retryAt;
}

void ConnectionState::enter(Phase phase) {
    if (phase != current)
        qCDebug(soundLog) << "sound server:" << nameOf(phase);
    current = phase;
}
