#pragma once

#include "pcm_format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A WAV file checked strictly and decoded into samples a sound output plays as they are. Every
// size the file states is checked against the bytes really there, so a broken file is refused
// with a reason and never reaches a decoder that could wait on it for ever. Whatever the reason
// quotes from the file is escaped, so it is safe to print.
class WavFile {
public:
    // The cues last a fraction of a second: anything larger is refused before it is read.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    // Never waits on the path: whatever it names (a FIFO, a device, a file swapped for one) is
    // opened without blocking, and only a regular file of a sane size is read.
    static WavFile read(const QString& path);
    static WavFile parse(QByteArrayView bytes);

    bool isValid() const { return problem.isEmpty(); }
    // Why the file cannot be played, worded to follow "cannot play <file>: ".
    const QString& error() const { return problem; }
    const PcmFormat& format() const { return pcmFormat; }
    // Whole frames in format(), in the machine's byte order. 24-bit samples are widened to 32.
    const QByteArray& samples() const { return pcm; }
    qint64 frameCount() const;

private:
    WavFile() = default;
    static WavFile failure(const QString& reason);

    PcmFormat pcmFormat;
    QByteArray pcm;
    QString problem;
};
