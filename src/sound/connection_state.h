#pragma once

#include "reconnect_backoff.h"
#include "sound_clock.h"

#include <optional>

// Where the player's connection to the sound server stands, and what it must do next. It
// holds no connection itself: the player tells it what the server did, with the time, and asks
// it when to give up on a silent server and when to try again.
//
// A server that says nothing for the answer limit, while a connection or a stream is asked
// for, is taken to be stalled (or deaf, if it never answered at all), and dropped like one that
// broke the connection. Only the first loss is told, and the next one only after the server
// has let the player in again.
class ConnectionState {
public:
    enum class Phase { Connecting, Ready, WaitingToRetry };
    // Refused or broken by the server, or no answer in time.
    enum class Loss { Failed, Silent };
    // The line a loss costs on stderr, if any.
    enum class Report { None, CannotConnect, NoAnswer, Lost, StoppedAnswering };
    // What the player must do at a given moment.
    enum class Due { Nothing, GiveUp, Connect };

    ConnectionState(ReconnectBackoff backoff, soundClock::Duration answerLimit);

    Phase phase() const { return current; }
    // An attempt to connect has begun.
    void connecting(soundClock::TimePoint now);
    // No attempt could even begin; the next comes after the longest wait, untold.
    void unavailable(soundClock::TimePoint now);
    void ready();
    // The connection is over, and the next attempt waits out the back-off. A loss while
    // already waiting to retry is the same loss, and changes nothing.
    Report lose(Loss loss, soundClock::TimePoint now);
    // A request now waits for the server, which must answer it within the answer limit.
    void expectAnswer(soundClock::TimePoint now);
    void answered();

    Due due(soundClock::TimePoint now) const;
    // The next moment at which due() changes; none while nothing is awaited.
    std::optional<soundClock::TimePoint> nextDeadline() const;

private:
    void enter(Phase phase);

    ReconnectBackoff backoff;
    const soundClock::Duration answerLimit;
    Phase current = Phase::WaitingToRetry;
    bool everReady = false;
    bool lossTold = false;
    std::optional<soundClock::TimePoint> answerBy;
    std::optional<soundClock::TimePoint> retryAt;
};
