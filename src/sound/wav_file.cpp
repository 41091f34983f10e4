#include "wav_file.h"

#include "regular_file.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr quint16 tagPcm = 0x0001;
constexpr quint16 tagFloat = 0x0003;
constexpr quint16 tagExtensible = 0xFFFE;

// What writers that cannot seek back leave in a size they did not know: most, all bits set;
// SoX, its own mark; some, nothing.
constexpr std::array<quint32, 3> unknownSizes{0xFFFFFFFF, 0x7FFFF000, 0};

constexpr quint32 minSampleRate = 8000;
constexpr quint32 maxSampleRate = 192000;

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

// Bytes taken from the file as text: printable ASCII as it is, anything else (a control byte,
// a NUL that would end the line early, a quote or backslash that would blur it) as \xNN.
QString escaped(QByteArrayView bytes) {
    QString text;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f && code != '\\' && code != '\'')
            text += QLatin1Char(byte);
        else
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
    return text;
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
    quint32 sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Reads the fmt chunk, or says why it describes nothing this program plays.
std::optional<Fmt> readFmt(QByteArrayView chunk, QString& problem) {
    if (chunk.size() < 16) {
        problem = QStringLiteral("the fmt chunk is too short (%1 bytes)").arg(chunk.size());
        return std::nullopt;
    }
    Fmt fmt{u16(chunk, 0), u16(chunk, 2), u32(chunk, 4), u16(chunk, 12), u16(chunk, 14)};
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

PcmFormat pcmFormatOf(const Fmt& fmt) {
    using Sample = PcmFormat::Sample;
    const Sample sample = fmt.tag == tagFloat ? Sample::Float
                          : fmt.bits == 8     ? Sample::UInt8
                          : fmt.bits == 16    ? Sample::Int16
                                              : Sample::Int32;
    // The rate has been checked against the range played, so it fits.
    return {sample, static_cast<int>(fmt.sampleRate), fmt.channels};
}

} // namespace

WavFile WavFile::failure(const QString& reason) {
    WavFile file;
    file.problem = reason;
    return file;
}

qint64 WavFile::frameCount() const {
    return isValid() ? pcm.size() / pcmFormat.bytesPerFrame() : 0;
}

WavFile WavFile::read(const QString& path) {
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(path, problem);
    return bytes ? parse(*bytes) : failure(problem);
}

WavFile WavFile::parse(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return failure(QStringLiteral("the file is empty"));
    if (bytes.size() < 12 || bytes.first(4) != "RIFF" || bytes.sliced(8, 4) != "WAVE")
        return failure(QStringLiteral("it is not a WAV file"));
    // The RIFF size is not trusted either way: a writer to a pipe cannot fill it in, and others
    // get it wrong. Each chunk is bounded instead by what remains of the file where it starts.
    const QByteArrayView body = bytes.sliced(12);
    std::optional<Fmt> fmt;
    qsizetype at = 0;
    while (at < body.size()) {
        if (body.size() - at < 8)
            return failure(QStringLiteral("the file is truncated inside a chunk header"));
        const QByteArrayView id = body.sliced(at, 4);
        const quint32 size = u32(body, at + 4);
        at += 8;
        // A data chunk whose size was never filled in (as a writer to a pipe leaves it) runs
        // to the end of the file.
        const bool toTheEnd =
            id == "data" && std::ranges::find(unknownSizes, size) != unknownSizes.end();
        if (!toTheEnd && size > quint64(body.size() - at))
            return failure(QStringLiteral("the file is truncated: its '%1' chunk promises %2 "
                                          "bytes, only %3 remain")
                               .arg(escaped(id))
                               .arg(size)
                               .arg(body.size() - at));
        const QByteArrayView chunk = toTheEnd ? body.sliced(at) : body.sliced(at, size);
        if (id == "fmt " && !fmt) {
            QString problem;
            fmt = readFmt(chunk, problem);
            if (!fmt)
                return failure(problem);
        } else if (id == "data") {
            if (!fmt)
                return failure(QStringLiteral("its data chunk comes before the fmt chunk"));
            // A last frame cut off is left out: the whole frames before it play.
            const qsizetype whole = chunk.size() - chunk.size() % fmt->blockAlign;
            if (whole == 0)
                return failure(QStringLiteral("it holds no samples"));
            WavFile file;
            file.pcmFormat = pcmFormatOf(*fmt);
            file.pcm = decode(*fmt, chunk.first(whole));
            return file;
        }
        // Chunks of odd size are followed by a pad byte; the last one may lack it.
        at += size + (size & 1);
    }
    return failure(fmt ? QStringLiteral("it has no data chunk")
                       : QStringLiteral("it has no fmt chunk"));
}
