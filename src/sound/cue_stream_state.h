#pragma once

#include "sound_clock.h"

#include <optional>

// Where the cue last asked for stands, from the request to the end of its stream.
//
// A cue goes with its moment or not at all: one whose stream the server makes more than the
// latest start after it was asked for stays silent, and so does one that waited that long for
// the connection.
class CueStreamState {
public:
    enum class Phase {
        // Nothing asked for, or what was asked for is gone.
        None,
        WaitingForConnection,
        // The stream is asked for, and the server has not made it yet.
        Opening,
        Playing,
        // All its samples are with the server, which plays them out.
        Draining,
        // Played out, refused or too late: its stream can go.
        Ended,
    };

    explicit CueStreamState(soundClock::Duration latestStart);

    Phase phase() const { return current; }
    int cue() const { return id; }

    void waitForConnection(int cue, soundClock::TimePoint now);
    // The connection is up: the cue that waited for it, if it is still on time; its stream is
    // to be opened now.
    std::optional<int> connectionReady(soundClock::TimePoint now);
    void open(int cue, soundClock::TimePoint now);
    // The server made the stream: true if the cue plays, false if it came too late.
    bool made(soundClock::TimePoint now);
    void handedOver();
    void end();
    void clear();

    // Whether a cue asked for at asked would start too late at now.
    bool tooLate(soundClock::TimePoint asked, soundClock::TimePoint now) const;

private:
    const soundClock::Duration latestStart;
    Phase current = Phase::None;
    int id = -1;
    soundClock::TimePoint askedAt;
};
