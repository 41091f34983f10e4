#pragma once

#include <QByteArray>
#include <QString>

#include <pulse/sample.h>

#include <string>

class WavFile;

// One cue as the sound server is to play it.
struct PulseCue {
    // The cue of the file at path, named in the mixer after the file.
    static PulseCue of(const QString& path, const WavFile& file);

    // What the mixer shows while it plays.
    std::string streamName;
    pa_sample_spec sampleFormat;
    QByteArray samples;
};
