/*
 * Works out the data size before writing, so header and samples go out in one forward pass.
 */
#include "wav_writer.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::int16_t toPcm(double sample) {
    // Clamping first keeps the product within ±32767, so the cast cannot overflow.
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
}

} // namespace

QByteArray wavFile(const std::vector<double>& samples) {
    constexpr quint16 channels = 1;
    constexpr quint16 bytesPerSample = 2;
    const auto dataSize = static_cast<quint32>(samples.size() * bytesPerSample);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream defaults to big-endian, but RIFF numbers are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts the bytes after this field: 4 for WAVE, 24 for fmt, 8 for the data header, then the
    // samples; 3969 samples give 7974.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVE", 4);
    out.writeRawData("fmt ", 4);
    out << quint32(16) << quint16(1) << channels << quint32(sampleRate)
        << quint32(sampleRate * channels * bytesPerSample) << quint16(channels * bytesPerSample)
        << quint16(8 * bytesPerSample);
    out.writeRawData("data", 4);
    out << dataSize;
    for (const double sample : samples)
        out << qint16(toPcm(sample));
    return bytes;
}
