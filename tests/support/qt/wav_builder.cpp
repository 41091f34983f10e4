/*
 * Builds WAV files in memory from the inside out. A generator makes samples as doubles, encode()
 * turns them into the layout's number format, and chunk() and riff() put headers with the sizes in
 * front. Numbers are written little-endian whatever the host's order.
 */
#include "wav_builder.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace wav {

namespace {

void append16(QByteArray& bytes, quint16 value) {
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void append32(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

} // namespace

QByteArray chunk(QByteArrayView id, QByteArrayView body) {
    QByteArray bytes = id.toByteArray();
    append32(bytes, quint32(body.size()));
    bytes.append(body);
    // Chunks must take up an even number of bytes, but the padding is not counted in the size: a
    // 3-byte body gives 12 bytes with a size of 3.
    if (body.size() % 2)
        bytes.append('\0');
    return bytes;
}

QByteArray riff(QByteArrayView chunks) {
    QByteArray bytes("RIFF");
    // The size leaves out the first eight bytes but counts WAVE: chunks of 24 and 108 bytes give
    // 136.
    append32(bytes, quint32(chunks.size() + 4));
    bytes.append("WAVE");
    bytes.append(chunks);
    return bytes;
}

QByteArray fmtChunk(const Layout& layout) {
    QByteArray body;
    // Bytes for one sample of every channel: 16-bit stereo gives 4, and so 176400 bytes a second
    // at 44.1 kHz.
    const int blockAlign = layout.channels * layout.bits / 8;
    append16(body, layout.extensible ? 0xFFFE : layout.tag);
    append16(body, quint16(layout.channels));
    append32(body, quint32(layout.sampleRate));
    append32(body, quint32(layout.sampleRate * blockAlign));
    append16(body, quint16(blockAlign));
    append16(body, quint16(layout.bits));
    if (layout.extensible) {
        // The 22 bytes that follow are 2 for the valid bits, 4 for the speaker mask and 16 for the
        // sub-format, which begins with the tag that 0xFFFE displaced.
        append16(body, 22);
        append16(body, quint16(layout.bits));
        append32(body, layout.channels == 1 ? 0x4 : 0x3);
        append32(body, layout.tag);
        body.append("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    return chunk("fmt ", body);
}

QByteArray encode(const Layout& layout, const std::vector<double>& samples) {
    QByteArray bytes;
    for (const double sample : samples) {
        // Louder input is cut off here, since it would not fit the integer formats.
        const double s = std::clamp(sample, -1.0, 1.0);
        // Only tag 3 changes the encoding. With another tag the header names that format while the
        // data stays plain integers.
        if (layout.tag == 3) {
            const float value = float(s);
            quint32 raw;
            std::memcpy(&raw, &value, 4);
            append32(bytes, raw);
        } else if (layout.bits == 8) {
            // 8-bit WAV samples are unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
            bytes.append(char(quint8(std::lround(s * 127.0) + 128)));
        } else if (layout.bits == 16) {
            append16(bytes, quint16(qint16(std::lround(s * 32767.0))));
        } else if (layout.bits == 24) {
            const auto value = quint32(qint32(std::lround(s * 8388607.0)));
            bytes.append(char(value & 0xFF))
                .append(char(value >> 8 & 0xFF))
                .append(char(value >> 16 & 0xFF));
        } else {
            // A depth not handled above is written as 32 bits.
            append32(bytes, quint32(qint32(std::llround(s * 2147483647.0))));
        }
    }
    return bytes;
}

QByteArray file(const Layout& layout, const std::vector<double>& samples) {
    return riff(fmtChunk(layout) + chunk("data", encode(layout, samples)));
}

std::vector<double> tone(double hertz, int milliseconds, int sampleRate) {
    std::vector<double> samples(std::size_t(sampleRate) * milliseconds / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.6 * std::sin(2 * std::numbers::pi * hertz * double(i) / sampleRate);
    return samples;
}

std::vector<double> sweep(double fromHertz, double toHertz, int milliseconds, int sampleRate) {
    std::vector<double> samples(std::size_t(sampleRate) * milliseconds / 1000);
    const double seconds = milliseconds / 1000.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        // The phase, in cycles, is the sum of the frequency over time. From 300 to 700 Hz in 90 ms
        // it reaches 27 + 18 = 45 cycles, the average 500 Hz times 0.09 s.
        const double phase = fromHertz * t + (toHertz - fromHertz) * t * t / (2 * seconds);
        samples[i] = 0.6 * std::sin(2 * std::numbers::pi * phase);
    }
    return samples;
}

std::vector<double> noise(int milliseconds, unsigned seed, int sampleRate) {
    // A fixed seed makes the same noise on each call.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-0.6, 0.6);
    std::vector<double> samples(std::size_t(sampleRate) * milliseconds / 1000);
    for (double& sample : samples)
        sample = uniform(random);
    return samples;
}

} // namespace wav
