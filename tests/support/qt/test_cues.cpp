/*
 * Generates the cues in memory with fixed parameters, reads samples back out of WAV bytes, and
 * writes bytes to disk.
 */
#include "test_cues.h"

#include "wav_builder.h"
#include "wav_file.h"

#include <QFile>

#include <cstring>

namespace testCues {

QByteArray buzz() {
    return wav::file({}, wav::sweep(300, 700, 90));
}

QByteArray puff() {
    return wav::file({}, wav::noise(300, 7));
}

std::vector<qint16> samplesOf(QByteArrayView file) {
    const WavFile wav = WavFile::parse(file);
    std::vector<qint16> samples(std::size_t(wav.samples().size() / 2));
    std::memcpy(samples.data(), wav.samples().constData(), samples.size() * 2);
    return samples;
}

bool write(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    // A short write counts as a failure. Empty input writes 0 of 0 bytes, so it succeeds and
    // leaves an empty file.
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace testCues
