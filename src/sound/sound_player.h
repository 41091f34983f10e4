#pragma once

#include "sound_output.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QAudioSink;
class QIODevice;

// The game's sound output: the cues buzz.wav and puff.wav, played one at a time through the
// default audio output.
//
// The constructor only remembers the program's directory, so it costs nothing before the window
// is up. load() reads and checks both files once and keeps their samples; from then on
// playSound hands preloaded samples to a QAudioSink and returns at once, with no file access and
// no decoding. Nothing here waits for a sound to end. A file that cannot be played, or a machine
// with no audio output, leaves the game silent and costs one line on stderr.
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
        bool reported = false;
        // The file's samples followed by silence, so that even a very short file fills the
        // output's buffer and starts.
        QByteArray samples;
        // None when the file or the output cannot play.
        std::unique_ptr<QAudioSink> sink;
    };

    Cue& cueFor(const QString& path);
    void check(Cue& cue);
    void warmUp();
    void report(Cue& cue, const QString& reason);
    void feed();
    void stopPlaying();

    QString directory;
    bool loaded = false;
    QAudioDevice output;
    std::vector<std::unique_ptr<Cue>> cues;
    Cue* chosen = nullptr;
    Cue* playing = nullptr;
    QIODevice* stream = nullptr;
    qsizetype written = 0;
    // Tops the output's small buffer up while a cue plays.
    QTimer feeder;
    // Closes the output a while after the last sample was handed over, so the sound server can
    // let the device rest.
    QTimer release;
};
