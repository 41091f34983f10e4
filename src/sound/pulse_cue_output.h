#pragma once

#include "cue_output.h"
#include "sound_clock.h"

#include <memory>
#include <thread>

class CueMailbox;

// Plays cues through PulseAudio's asynchronous API, on a thread of its own with a main loop of
// its own that holds nothing of the game. The caller's side only leaves a request in a mailbox
// and wakes that thread: nothing on it ever waits for the sound server, so a server that is
// stopped, deaf, slow or gone costs at most a silent cue. After a loss the thread connects
// again, at a bounded rate, and the cues come back with the server; the loss costs one line
// on stderr, the recovery none.
//
// The sound server sees the program as its desktop entry shows it (name and icon), and each cue
// as a stream of the game's role named after what it plays, so that a mixer can tell it apart.
class PulseCueOutput : public CueOutput {
public:
    // The player's rules of time run on now.
    explicit PulseCueOutput(soundClock::Now now = soundClock::Clock::now);
    ~PulseCueOutput() override;
    PulseCueOutput(const PulseCueOutput&) = delete;
    PulseCueOutput& operator=(const PulseCueOutput&) = delete;

    void add(int cue, const QString& path, const WavFile& file) override;
    void play(int cue) override;
    void stop() override;

private:
    std::shared_ptr<CueMailbox> mailbox;
    std::thread thread;
};
