#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// WAV files made byte by byte, so a test can write any variant, good or broken, on the spot.
namespace wav {

struct Layout {
    quint16 tag = 1; // 1 PCM, 3 float; with extensible set, the subformat's tag
    int channels = 1;
    int sampleRate = 44100;
    int bits = 16;
    bool extensible = false;
};

// A chunk with its header and, after an odd size, its pad byte.
QByteArray chunk(QByteArrayView id, QByteArrayView body);
// The RIFF/WAVE header in front of the given chunks.
QByteArray riff(QByteArrayView chunks);
QByteArray fmtChunk(const Layout& layout);
// Interleaved samples in [-1, 1], encoded as the layout says.
QByteArray encode(const Layout& layout, const std::vector<double>& samples);
// A complete file: fmt, then data.
QByteArray file(const Layout& layout, const std::vector<double>& samples);

// A sine tone, a tone sweeping from one pitch to another, and white noise, each at 0.6 of full
// scale, mono.
std::vector<double> tone(double hertz, int milliseconds, int sampleRate = 44100);
std::vector<double> sweep(double fromHertz, double toHertz, int milliseconds,
                          int sampleRate = 44100);
std::vector<double> noise(int milliseconds, unsigned seed, int sampleRate = 44100);

} // namespace wav
