#pragma once

#include "sound_output.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CueOutput;

// The game's sound output: the cues buzz.wav and puff.wav, played one at a time through the
// default audio output.
//
// The constructor only remembers the program's directory, so it costs nothing before the window
// is up. load() reads and checks both files once and hands their samples to the output; from
// then on playSound only leaves a request for the output's own thread and returns, with no
// file access, no decoding and no wait on the sound server. A file that cannot be played costs
// one line on stderr; a machine with no sound server, or one that stalls or goes away, costs
// silent cues and one line, and the cues come back with the server.
class SoundPlayer : public SoundOutput {
public:
    // The cues are programDirectory/buzz.wav and programDirectory/puff.wav.
    explicit SoundPlayer(const QString& programDirectory);
    ~SoundPlayer() override;

    // Call once, after the window's first paint; until then every cue is silent.
    void load();

    // A path other than the two files loaded is loaded, once, when first chosen.
    void setSoundFile(const std::string& path) override;
    // Starts the chosen file, cutting short the one still playing.
    void playSound() override;

private:
    struct Cue {
        QString path;
        bool checked = false;
        bool playable = false;
    };

    std::size_t cueFor(const QString& path);
    void check(std::size_t cue);

    QString directory;
    std::vector<Cue> cues;
    std::optional<std::size_t> chosen;
    // None until load().
    std::unique_ptr<CueOutput> output;
};
