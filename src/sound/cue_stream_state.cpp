/*
 * Follows a single cue from request to end and decides whether it is still on time. Both checks
 * measure from askedAt, set by waitForConnection() or open(), so one of these must come before
 * connectionReady() or made() can judge anything.
 */
#include "cue_stream_state.h"

#include "sound_log.h"

CueStreamState::CueStreamState(soundClock::Duration latestStart) : latestStart(latestStart) {}

void CueStreamState::waitForConnection(int cue, soundClock::TimePoint now) {
    id = cue;
    askedAt = now;
    current = Phase::WaitingForConnection;
}

std::optional<int> CueStreamState::connectionReady(soundClock::TimePoint now) {
    if (current != Phase::WaitingForConnection)
        return std::nullopt;
    // Copied first, because clear() resets id to -1.
    const int waited = id;
    const bool late = tooLate(askedAt, now);
    clear();
    if (late) {
        qCDebug(soundLog) << "cue" << waited << "stays silent: the connection came too late";
        return std::nullopt;
    }
    return waited;
}

void CueStreamState::open(int cue, soundClock::TimePoint now) {
    id = cue;
    askedAt = now;
    current = Phase::Opening;
}

bool CueStreamState::made(soundClock::TimePoint now) {
    if (tooLate(askedAt, now)) {
        qCDebug(soundLog) << "cue" << id << "stays silent: its stream came too late";
        // Ended rather than None: the stream still exists and its owner must release it later,
        // outside the stream's callback.
        current = Phase::Ended;
        return false;
    }
    qCDebug(soundLog) << "cue" << id << "starts";
    current = Phase::Playing;
    return true;
}

void CueStreamState::handedOver() {
    current = Phase::Draining;
}

void CueStreamState::end() {
    current = Phase::Ended;
}

void CueStreamState::clear() {
    current = Phase::None;
    id = -1;
}

bool CueStreamState::tooLate(soundClock::TimePoint asked, soundClock::TimePoint now) const {
    // The limit itself is still on time: with 100 ms, a cue at exactly 100 plays.
    return now - asked > latestStart;
}
