#pragma once

#include "cue_output.h"

#include <memory>
#include <thread>

// Plays cues through winmm's PlaySound, from whole WAV images kept in memory, so no file is
// opened while the game plays and each new cue cuts the last one short, as PlaySound does. The
// calls into winmm are made on a thread of its own: PlaySound returns at once when the audio
// device is ready, but opening a device that is slow to wake, or stuck, may take as long as the
// device likes, and the game's thread never waits for it. Only the latest request counts.
class WinmmCueOutput : public CueOutput {
public:
    WinmmCueOutput();
    ~WinmmCueOutput() override;
    WinmmCueOutput(const WinmmCueOutput&) = delete;
    WinmmCueOutput& operator=(const WinmmCueOutput&) = delete;

    void add(int cue, const QString& path, const WavFile& file) override;
    void play(int cue) override;
    void stop() override;

private:
    struct Mailbox;

    void request(int cue);

    std::shared_ptr<Mailbox> mailbox;
    std::thread thread;
};
