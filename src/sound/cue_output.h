#pragma once

#include <QString>

#include <memory>

class WavFile;

// Where the player's cues are heard. Every call returns at once, whatever the sound server
// does: an output does its work on a thread of its own, which holds nothing of the game, and a
// server that is missing, stalled or gone costs a silent cue, never a wait.
class CueOutput {
public:
    virtual ~CueOutput() = default;

    // From now on play(cue) plays the file's samples; path names the file in what is reported.
    virtual void add(int cue, const QString& path, const WavFile& file) = 0;
    // Starts the cue, cutting short the one still playing.
    virtual void play(int cue) = 0;
    // Cuts short the cue still playing.
    virtual void stop() = 0;
};

// The output this build plays through, already on its way to the sound server.
std::unique_ptr<CueOutput> makeCueOutput();
