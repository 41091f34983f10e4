#include "wav_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr quint16 tagPcm = 0x0001;
constexpr quint16 tagFloat = 0x0003;
constexpr quint16 tagExtensible = 0xFFFE;

constexpr int minSampleRate = 8000;
constexpr int maxSampleRate = 192000;

// Every WAVE_FORMAT_EXTENSIBLE subformat GUID ends in these bytes; its first two bytes hold the
// ordinary format tag.
constexpr std::array<char, 14> subformatGuidTail{0x00, 0x00, 0x00,   0x00, 0x10, 0x00,   '\x80',
                                                 0x00, 0x00, '\xAA', 0x00, 0x38, '\x9B', 0x71};

quint16 u16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 u32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

QString encodingName(quint16 tag) {
    switch (tag) {
    case 0x0002:
        return QStringLiteral("MS ADPCM");
    case 0x0006:
        return QStringLiteral("A-law");
    case 0x0007:
        return QStringLiteral("mu-law");
    case 0x0011:
        return QStringLiteral("IMA ADPCM");
    case 0x0055:
        return QStringLiteral("MP3");
    default:
        return QStringLiteral("format 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
    }
}

struct Fmt {
    quint16 tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Reads the fmt chunk, or says why it describes nothing this program plays.
std::optional<Fmt> readFmt(QByteArrayView chunk, QString& problem) {
    if (chunk.size() < 16) {
        problem = QStringLiteral("the fmt chunk is too short (%1 bytes)").arg(chunk.size());
        return std::nullopt;
    }
    Fmt fmt{u16(chunk, 0), u16(chunk, 2),
            static_cast<int>(std::min<quint32>(u32(chunk, 4), INT_MAX)), u16(chunk, 12),
            u16(chunk, 14)};
    if (fmt.tag == tagExtensible) {
        if (chunk.size() < 40 || u16(chunk, 16) < 22) {
            problem = QStringLiteral("its extensible fmt chunk is too short");
            return std::nullopt;
        }
        const int validBits = u16(chunk, 18);
        if (std::memcmp(chunk.data() + 26, subformatGuidTail.data(), subformatGuidTail.size()) !=
            0) {
            problem = QStringLiteral("its extensible format has an unknown subformat");
            return std::nullopt;
        }
        if (validBits > fmt.bits) {
            problem = QStringLiteral("its valid bits per sample (%1) exceed the sample size (%2)")
                          .arg(validBits)
                          .arg(fmt.bits);
            return std::nullopt;
        }
        fmt.tag = u16(chunk, 24);
    }
    if (fmt.tag != tagPcm && fmt.tag != tagFloat) {
        problem = QStringLiteral("it is %1 encoded; only PCM and float samples are played")
                      .arg(encodingName(fmt.tag));
        return std::nullopt;
    }
    const bool integerSize = fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32;
    if ((fmt.tag == tagPcm && !integerSize) || (fmt.tag == tagFloat && fmt.bits != 32)) {
        problem = QStringLiteral("its %1-bit %2 samples are not supported")
                      .arg(fmt.bits)
                      .arg(fmt.tag == tagPcm ? QStringLiteral("integer") : QStringLiteral("float"));
        return std::nullopt;
    }
    if (fmt.channels != 1 && fmt.channels != 2) {
        problem =
            QStringLiteral("it has %1 channels; only mono and stereo are played").arg(fmt.channels);
        return std::nullopt;
    }
    if (fmt.sampleRate < minSampleRate || fmt.sampleRate > maxSampleRate) {
        problem = QStringLiteral("its sample rate of %1 Hz is outside %2-%3 Hz")
                      .arg(fmt.sampleRate)
                      .arg(minSampleRate)
                      .arg(maxSampleRate);
        return std::nullopt;
    }
    if (fmt.blockAlign != fmt.channels * fmt.bits / 8) {
        problem = QStringLiteral("its fmt chunk states %1 bytes a frame where %2 are needed")
                      .arg(fmt.blockAlign)
                      .arg(fmt.channels * fmt.bits / 8);
        return std::nullopt;
    }
    return fmt;
}

// Converts little-endian samples to the machine's order, 24-bit ones to the top of 32 bits, and
// a float that is not a number to silence.
QByteArray decode(const Fmt& fmt, QByteArrayView data) {
    const qsizetype count = data.size() / (fmt.bits / 8);
    const char* in = data.data();
    QByteArray out;
    switch (fmt.bits) {
    case 8:
        out = data.toByteArray();
        break;
    case 16:
        out.resize(count * 2);
        qFromLittleEndian<qint16>(in, count, out.data());
        break;
    case 24:
        out.resize(count * 4);
        for (qsizetype i = 0; i < count; ++i) {
            const auto* s = reinterpret_cast<const uchar*>(in + 3 * i);
            const quint32 value = quint32(s[0]) << 8 | quint32(s[1]) << 16 | quint32(s[2]) << 24;
            std::memcpy(out.data() + 4 * i, &value, 4);
        }
        break;
    default:
        out.resize(count * 4);
        qFromLittleEndian<quint32>(in, count, out.data());
        if (fmt.tag == tagFloat) {
            for (qsizetype i = 0; i < count; ++i) {
                float value;
                std::memcpy(&value, out.data() + 4 * i, 4);
                if (!std::isfinite(value)) {
                    value = 0.0f;
                    std::memcpy(out.data() + 4 * i, &value, 4);
                }
            }
        }
        break;
    }
    return out;
}

QAudioFormat audioFormatOf(const Fmt& fmt) {
    QAudioFormat format;
    format.setSampleRate(fmt.sampleRate);
    format.setChannelCount(fmt.channels);
    if (fmt.tag == tagFloat)
        format.setSampleFormat(QAudioFormat::Float);
    else if (fmt.bits == 8)
        format.setSampleFormat(QAudioFormat::UInt8);
    else if (fmt.bits == 16)
        format.setSampleFormat(QAudioFormat::Int16);
    else
        format.setSampleFormat(QAudioFormat::Int32);
    return format;
}

} // namespace

WavFile WavFile::failure(const QString& reason) {
    WavFile file;
    file.problem = reason;
    return file;
}

qint64 WavFile::frameCount() const {
    return isValid() ? pcm.size() / audioFormat.bytesPerFrame() : 0;
}

WavFile WavFile::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return failure(QStringLiteral("the file does not exist"));
    // A FIFO or device would block the open or never end.
    if (!info.isFile())
        return failure(QStringLiteral("it is not a regular file"));
    const auto tooLarge = [](qint64 size) {
        return failure(QStringLiteral("the file is larger than %1 MiB (%2 bytes)")
                           .arg(maxFileSize / (1024 * 1024))
                           .arg(size));
    };
    if (info.size() > maxFileSize)
        return tooLarge(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot open it: %1").arg(file.errorString()));
    // Never more than one byte past the limit, should the file have grown since it was measured.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot read it: %1").arg(file.errorString()));
    if (bytes.size() > maxFileSize)
        return tooLarge(qMax(file.size(), qint64(bytes.size())));
    return parse(bytes);
}

WavFile WavFile::parse(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return failure(QStringLiteral("the file is empty"));
    if (bytes.size() < 12 || bytes.first(4) != "RIFF" || bytes.sliced(8, 4) != "WAVE")
        return failure(QStringLiteral("it is not a WAV file"));
    const quint32 riffSize = u32(bytes, 4);
    if (riffSize < 4)
        return failure(QStringLiteral("its RIFF header states a size of %1 bytes").arg(riffSize));
    if (riffSize > quint64(bytes.size() - 8))
        return failure(
            QStringLiteral("the file is truncated: its header promises %1 bytes, the file holds %2")
                .arg(quint64(riffSize) + 8)
                .arg(bytes.size()));

    // Bytes after the RIFF chunk are not part of the file's sound.
    const QByteArrayView body = bytes.sliced(12, riffSize - 4);
    std::optional<Fmt> fmt;
    qsizetype at = 0;
    while (at < body.size()) {
        if (body.size() - at < 8)
            return failure(QStringLiteral("the file is truncated inside a chunk header"));
        const QByteArrayView id = body.sliced(at, 4);
        const quint32 size = u32(body, at + 4);
        at += 8;
        if (size > quint64(body.size() - at))
            return failure(QStringLiteral("the file is truncated: its '%1' chunk promises %2 "
                                          "bytes, only %3 remain")
                               .arg(QString::fromLatin1(id.toByteArray()))
                               .arg(size)
                               .arg(body.size() - at));
        const QByteArrayView chunk = body.sliced(at, size);
        if (id == "fmt " && !fmt) {
            QString problem;
            fmt = readFmt(chunk, problem);
            if (!fmt)
                return failure(problem);
        } else if (id == "data") {
            if (!fmt)
                return failure(QStringLiteral("its data chunk comes before the fmt chunk"));
            if (chunk.isEmpty())
                return failure(QStringLiteral("it holds no samples"));
            if (chunk.size() % fmt->blockAlign != 0)
                return failure(QStringLiteral("its data chunk ends inside a frame"));
            WavFile file;
            file.audioFormat = audioFormatOf(*fmt);
            file.pcm = decode(*fmt, chunk);
            return file;
        }
        // Chunks of odd size are followed by a pad byte; the last one may lack it.
        at += size + (size & 1);
    }
    return failure(fmt ? QStringLiteral("it has no data chunk")
                       : QStringLiteral("it has no fmt chunk"));
}
