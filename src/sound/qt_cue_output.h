#pragma once

#include "cue_output.h"

#include <QThread>

class QObject;

// Plays cues through Qt Multimedia, where there is no PulseAudio. Every Qt Multimedia object,
// the device lookup included, lives on a thread of its own behind queued calls, so the caller
// never waits on the audio system.
class QtCueOutput : public CueOutput {
public:
    QtCueOutput();
    ~QtCueOutput() override;
    QtCueOutput(const QtCueOutput&) = delete;
    QtCueOutput& operator=(const QtCueOutput&) = delete;

    void add(int cue, const QString& path, const WavFile& file) override;
    void play(int cue) override;
    void stop() override;

private:
    QThread thread;
    // Lives on the thread and ends with it.
    QObject* player;
};
