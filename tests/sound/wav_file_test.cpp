#include "wav_builder.h"
#include "wav_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

namespace {

// A little of everything: both signs, full scale, quiet, so byte order and widening show.
const std::vector<double> someSamples{0.5, -0.25, 1.0, -1.0, 0.001, -0.75, 0.125, 0.0};

// The decoded samples back in [-1, 1].
std::vector<double> valuesOf(const WavFile& file) {
    const QByteArray& bytes = file.samples();
    std::vector<double> values;
    switch (file.format().sample) {
    case PcmFormat::Sample::UInt8:
        for (const char byte : bytes)
            values.push_back((quint8(byte) - 128) / 128.0);
        break;
    case PcmFormat::Sample::Int16:
        for (qsizetype i = 0; i + 2 <= bytes.size(); i += 2) {
            qint16 value;
            std::memcpy(&value, bytes.constData() + i, 2);
            values.push_back(value / 32768.0);
        }
        break;
    case PcmFormat::Sample::Int32:
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
            qint32 value;
            std::memcpy(&value, bytes.constData() + i, 4);
            values.push_back(value / 2147483648.0);
        }
        break;
    default:
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
            float value;
            std::memcpy(&value, bytes.constData() + i, 4);
            values.push_back(value);
        }
        break;
    }
    return values;
}

struct Playable {
    const char* name;
    QByteArray bytes;
    PcmFormat::Sample sampleFormat;
    int sampleRate;
    int channels;
    std::vector<double> samples;
};

void PrintTo(const Playable& file, std::ostream* out) {
    *out << file.name;
}

wav::Layout layout(quint16 tag, int channels, int sampleRate, int bits, bool extensible = false) {
    return {tag, channels, sampleRate, bits, extensible};
}

const wav::Layout plain = layout(1, 1, 44100, 16);
const QByteArray plainFmt = wav::fmtChunk(plain);
const QByteArray plainData = wav::chunk("data", wav::encode(plain, someSamples));

// The file with the 32-bit size at the given offset replaced.
QByteArray withSize(QByteArray file, qsizetype at, quint32 size) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = char(size >> (8 * i) & 0xFF);
    return file;
}

// Where the sizes sit in a file of plainFmt and then data.
constexpr qsizetype riffSizeAt = 4;
constexpr qsizetype dataSizeAt = 12 + 24 + 4;

std::vector<Playable> playables() {
    std::vector<Playable> files;
    const auto add = [&](const char* name, const wav::Layout& l, PcmFormat::Sample f) {
        files.push_back(
            {name, wav::file(l, someSamples), f, l.sampleRate, l.channels, someSamples});
    };
    add("Pcm16Mono", plain, PcmFormat::Sample::Int16);
    add("Pcm8Mono", layout(1, 1, 22050, 8), PcmFormat::Sample::UInt8);
    add("Pcm24Stereo", layout(1, 2, 48000, 24), PcmFormat::Sample::Int32);
    add("Pcm32Stereo", layout(1, 2, 8000, 32), PcmFormat::Sample::Int32);
    add("Float32Mono", layout(3, 1, 44100, 32), PcmFormat::Sample::Float);
    add("ExtensiblePcm24", layout(1, 2, 96000, 24, true), PcmFormat::Sample::Int32);
    add("ExtensibleFloat", layout(3, 1, 192000, 32, true), PcmFormat::Sample::Float);
    add("ExtensiblePcm16", layout(1, 1, 44100, 16, true), PcmFormat::Sample::Int16);

    // Chunks of odd size before and between the ones that matter, each with its pad byte.
    files.push_back({"OddChunksAround",
                     wav::riff(wav::chunk("LIST", "odd") + plainFmt + wav::chunk("junk", "x") +
                               plainData + wav::chunk("id3 ", "abcde")),
                     PcmFormat::Sample::Int16, 44100, 1, someSamples});
    // An odd-sized data chunk at the very end, its pad byte missing.
    const wav::Layout byteLayout = layout(1, 1, 44100, 8);
    const std::vector<double> seven(someSamples.begin(), someSamples.begin() + 7);
    const QByteArray unpadded =
        wav::fmtChunk(byteLayout) + wav::chunk("data", wav::encode(byteLayout, seven)).chopped(1);
    files.push_back(
        {"UnpaddedLastChunk", wav::riff(unpadded), PcmFormat::Sample::UInt8, 44100, 1, seven});
    // Bytes after the RIFF chunk are no part of the sound.
    files.push_back({"TrailingBytes", wav::file(plain, someSamples) + "trailing bytes",
                     PcmFormat::Sample::Int16, 44100, 1, someSamples});
    // A float that is not a number would reach the sound server as garbage: it becomes silence.
    const wav::Layout floats = layout(3, 1, 44100, 32);
    files.push_back({"FloatNotANumber",
                     wav::file(floats, {0.5, std::nan(""), -0.25}),
                     PcmFormat::Sample::Float,
                     44100,
                     1,
                     {0.5, 0.0, -0.25}});
    // What writers leave when they do not know a size: a writer to a pipe cannot go back to fill
    // them in, so the data runs to the end of the file, and other writers get the RIFF size
    // wrong either way.
    const QByteArray good = wav::file(plain, someSamples);
    const auto sizes = [&](const char* name, quint32 riffSize, quint32 dataSize,
                           const QByteArray& after = {}) {
        files.push_back(
            {name, withSize(withSize(good, riffSizeAt, riffSize), dataSizeAt, dataSize) + after,
             PcmFormat::Sample::Int16, 44100, 1, someSamples});
    };
    sizes("StreamedToAPipe", 0xFFFFFFFF, 0xFFFFFFFF);
    sizes("StreamedBySox", 0x7FFFF024, 0x7FFFF000);
    sizes("DataSizeZero", 0, 0);
    sizes("RiffSizeLargerThanTheFile", quint32(good.size()) + 1000, quint32(good.size()) - 44);
    sizes("RiffSizeSmallerThanTheFile", 4, quint32(good.size()) - 44);
    sizes("RiffSizeSmallerThanItsHeader", 2, quint32(good.size()) - 44);
    // A last frame cut off: the whole frames before it play, streamed or not.
    sizes("StreamedWithALastFrameCutOff", 0xFFFFFFFF, 0xFFFFFFFF, "x");
    const wav::Layout stereo24 = layout(1, 2, 48000, 24);
    files.push_back({"LastFrameCutOff",
                     wav::riff(wav::fmtChunk(stereo24) +
                               wav::chunk("data", wav::encode(stereo24, someSamples) + "abcd")),
                     PcmFormat::Sample::Int32, 48000, 2, someSamples});
    files.push_back({"OnlyFrameCutOff",
                     wav::riff(plainFmt + wav::chunk("data", "abc")),
                     PcmFormat::Sample::Int16,
                     44100,
                     1,
                     {qint16(0x6261) / 32768.0}});
    // An 18-byte fmt chunk, as some writers make, with an empty extension.
    QByteArray longFmt = plainFmt.sliced(8) + QByteArray(2, '\0');
    files.push_back({"LongFmtChunk", wav::riff(wav::chunk("fmt ", longFmt) + plainData),
                     PcmFormat::Sample::Int16, 44100, 1, someSamples});
    return files;
}

class PlayableWav : public testing::TestWithParam<Playable> {};

TEST_P(PlayableWav, DecodesToItsFormatAndSamples) {
    const Playable& expected = GetParam();
    const WavFile file = WavFile::parse(expected.bytes);
    ASSERT_TRUE(file.isValid()) << file.error().toStdString();
    EXPECT_EQ(file.format().sample, expected.sampleFormat);
    EXPECT_EQ(file.format().sampleRate, expected.sampleRate);
    EXPECT_EQ(file.format().channels, expected.channels);
    EXPECT_EQ(file.frameCount(), qint64(expected.samples.size()) / expected.channels);
    const std::vector<double> values = valuesOf(file);
    ASSERT_EQ(values.size(), expected.samples.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected.samples[i], 1.0 / 100) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Variants, PlayableWav, testing::ValuesIn(playables()),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    QByteArray bytes;
    const char* reason;
};

void PrintTo(const Refused& file, std::ostream* out) {
    *out << file.name;
}

QByteArray withFmtField(int offset, quint16 value) {
    QByteArray fmt = plainFmt;
    fmt[8 + offset] = char(value & 0xFF);
    fmt[8 + offset + 1] = char(value >> 8);
    return wav::riff(fmt + plainData);
}

QByteArray withRate(quint32 rate) {
    QByteArray fmt = plainFmt;
    for (int i = 0; i < 4; ++i)
        fmt[8 + 4 + i] = char(rate >> (8 * i) & 0xFF);
    return wav::riff(fmt + plainData);
}

// A chunk header that promises 100 bytes and is followed by none.
QByteArray promisingChunk(QByteArrayView id) {
    return wav::riff(plainFmt + id.toByteArray() + QByteArray("\x64\0\0\0", 4));
}

std::vector<Refused> refusals() {
    const QByteArray good = wav::file(plain, someSamples);
    const QByteArray hugeChunk =
        withSize(wav::riff(plainFmt + wav::chunk("data", "ab")), dataSizeAt, 0xFFFFFFFE);
    // Sizes within the file's size that run past its end from where their chunks start.
    const QByteArray dataPastTheEnd = withSize(good, dataSizeAt, quint32(good.size()) - 20);
    const QByteArray listPastTheEnd =
        withSize(wav::riff(plainFmt + wav::chunk("LIST", QByteArray(10, 'i')) + plainData),
                 dataSizeAt, quint32(good.size()) - 20);
    QByteArray badGuid = wav::fmtChunk(layout(1, 1, 44100, 16, true));
    badGuid[8 + 39] = 0x00;
    return {
        {"Empty", {}, "the file is empty"},
        {"Text", "This is not a sound.\n", "it is not a WAV file"},
        {"ShorterThanAnyHeader", "RIFF\x04\0\0\0WAV", "it is not a WAV file"},
        {"RiffOfAnotherKind", wav::riff({}).replace(8, 4, "AVI "), "it is not a WAV file"},
        {"HeaderOnly", good.first(44),
         "the file is truncated: its 'data' chunk promises 16 bytes, only 0 remain"},
        {"CutInTheData", good.first(50),
         "the file is truncated: its 'data' chunk promises 16 bytes, only 6 remain"},
        {"DataChunkLongerThanTheFile", hugeChunk,
         "the file is truncated: its 'data' chunk promises 4294967294 bytes, only 2 remain"},
        {"DataChunkRunningPastTheEnd", dataPastTheEnd,
         "the file is truncated: its 'data' chunk promises 40 bytes, only 16 remain"},
        {"OtherChunkRunningPastTheEnd", listPastTheEnd,
         "the file is truncated: its 'LIST' chunk promises 40 bytes, only 34 remain"},
        {"CutInAChunkHeader", wav::riff("fmt "), "the file is truncated inside a chunk header"},
        {"OnlyOtherChunks", wav::riff(wav::chunk("LIST", "info")), "it has no fmt chunk"},
        {"DataBeforeFmt", wav::riff(plainData + plainFmt),
         "its data chunk comes before the fmt chunk"},
        {"NoChunksAtAll", wav::riff({}), "it has no fmt chunk"},
        {"NoDataChunk", wav::riff(plainFmt + wav::chunk("LIST", "info")), "it has no data chunk"},
        {"EmptyData", wav::riff(plainFmt + wav::chunk("data", {})), "it holds no samples"},
        {"LessThanAFrame",
         wav::riff(wav::fmtChunk(layout(1, 2, 44100, 24)) + wav::chunk("data", "abcde")),
         "it holds no samples"},
        {"StreamedButEmpty",
         withSize(wav::riff(plainFmt + wav::chunk("data", {})), dataSizeAt, 0xFFFFFFFF),
         "it holds no samples"},
        {"ShortFmt", wav::riff(wav::chunk("fmt ", plainFmt.sliced(8, 14)) + plainData),
         "the fmt chunk is too short (14 bytes)"},
        {"MsAdpcm", withFmtField(0, 0x0002),
         "it is MS ADPCM encoded; only PCM and float samples are played"},
        {"ALaw", withFmtField(0, 0x0006), "it is A-law encoded"},
        {"MuLaw", withFmtField(0, 0x0007), "it is mu-law encoded"},
        {"ImaAdpcm", withFmtField(0, 0x0011), "it is IMA ADPCM encoded"},
        {"UnknownTag", withFmtField(0, 0x1234), "it is format 0x1234 encoded"},
        {"ExtensibleMuLaw", wav::file(layout(7, 1, 44100, 8, true), someSamples),
         "it is mu-law encoded"},
        {"ExtensibleUnknownGuid", wav::riff(badGuid + plainData),
         "its extensible format has an unknown subformat"},
        {"ExtensibleCut",
         wav::riff(wav::chunk("fmt ", wav::fmtChunk(layout(1, 1, 44100, 16, true)).sliced(8, 24)) +
                   plainData),
         "its extensible fmt chunk is too short"},
        {"Float64", wav::file(layout(3, 1, 44100, 64), {}),
         "its 64-bit float samples are not supported"},
        {"Pcm12", withFmtField(14, 12), "its 12-bit integer samples are not supported"},
        {"SixChannels", wav::file(layout(1, 6, 44100, 16), someSamples),
         "it has 6 channels; only mono and stereo are played"},
        {"NoChannels", withFmtField(2, 0), "it has 0 channels"},
        {"RateZero", withFmtField(4, 0), "its sample rate of 0 Hz is outside 8000-192000 Hz"},
        {"RateTooHigh", wav::file(layout(1, 1, 384000, 16), someSamples),
         "its sample rate of 384000 Hz"},
        {"RateOfFourGigahertz", withRate(4000000000u),
         "its sample rate of 4000000000 Hz is outside 8000-192000 Hz"},
        // What the file says is shown escaped: nothing of it reaches a terminal as a control,
        // and no NUL cuts the line short.
        {"ControlBytesInAChunkId", promisingChunk("\x1b[2J"),
         "the file is truncated: its '\\x1b[2J' chunk promises 100 bytes, only 0 remain"},
        {"NulInAChunkId", promisingChunk(QByteArrayView("da\0a", 4)),
         "the file is truncated: its 'da\\x00a' chunk promises 100 bytes, only 0 remain"},
        {"QuoteAndBackslashInAChunkId", promisingChunk("a'\\\xff"),
         "the file is truncated: its 'a\\x27\\x5c\\xff' chunk promises 100 bytes, only 0 remain"},
        {"WrongBlockAlign", withFmtField(12, 4),
         "its fmt chunk states 4 bytes a frame where 2 are needed"},
    };
}

class RefusedWav : public testing::TestWithParam<Refused> {};

TEST_P(RefusedWav, SaysWhy) {
    const WavFile file = WavFile::parse(GetParam().bytes);
    EXPECT_FALSE(file.isValid());
    EXPECT_TRUE(file.samples().isEmpty());
    EXPECT_EQ(file.frameCount(), 0);
    EXPECT_TRUE(file.error().startsWith(QLatin1String(GetParam().reason)))
        << "said: " << file.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedWav, testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading from disk: what can go wrong before the bytes are parsed.
class WavOnDisk : public testing::Test {
protected:
    QString path(const char* name) const { return scratch.filePath(QLatin1String(name)); }

    bool write(const QString& file, const QByteArray& bytes) const {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    QTemporaryDir scratch;
};

TEST_F(WavOnDisk, ReadsAGoodFile) {
    ASSERT_TRUE(write(path("good.wav"), wav::file(plain, someSamples)));
    const WavFile file = WavFile::read(path("good.wav"));
    ASSERT_TRUE(file.isValid()) << file.error().toStdString();
    EXPECT_EQ(file.frameCount(), qint64(someSamples.size()));
}

// SoX streaming samples of a length it does not know into a pipe, as `... | sox -t raw ... - -t
// wav - | ...` does, cannot go back to fill in the sizes: what it writes plays all the same.
TEST_F(WavOnDisk, ReadsWhatSoxStreamsIntoAPipe) {
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        GTEST_SKIP() << "sox is not installed (Debian package sox)";
    const std::vector<double> samples = wav::tone(440, 50);
    QProcess process;
    process.start(sox, QString("-t raw -r 44100 -e signed -b 16 -c 1 - -t wav -").split(' '));
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    process.write(wav::encode(plain, samples));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000)) << process.errorString().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray streamed = process.readAllStandardOutput();
    ASSERT_NE(streamed.mid(40, 4), wav::file(plain, samples).mid(40, 4))
        << "sox filled in the data size";
    ASSERT_TRUE(write(path("streamed.wav"), streamed));
    const WavFile file = WavFile::read(path("streamed.wav"));
    ASSERT_TRUE(file.isValid()) << file.error().toStdString();
    EXPECT_EQ(file.frameCount(), qint64(samples.size()));
}

TEST_F(WavOnDisk, SaysWhatIsWrongWithThePath) {
    ASSERT_TRUE(QDir(scratch.path()).mkdir("folder.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.wav")).constData(), 0600), 0);
    EXPECT_EQ(WavFile::read(path("missing.wav")).error(), "the file does not exist");
    EXPECT_EQ(WavFile::read(path("folder.wav")).error(), "it is not a regular file");
    // Opening it would wait for a writer for ever.
    EXPECT_EQ(WavFile::read(path("fifo.wav")).error(), "it is not a regular file");
}

// A FIFO swapped in for the file, back and forth, while it is read again and again: each read
// finds either the file or something that is not one, and none of them waits for a writer.
TEST_F(WavOnDisk, NeverWaitsOnAFifoSwappedInForTheFile) {
    const QByteArray file = QFile::encodeName(path("buzz.wav"));
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    ASSERT_TRUE(write(path("buzz.wav"), wav::file(plain, someSamples)));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);

    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done)
            renameat2(AT_FDCWD, file.constData(), AT_FDCWD, fifo.constData(), RENAME_EXCHANGE);
    });
    struct Seen {
        int files = 0;
        int refused = 0;
        QStringList other;
    };
    auto reading = std::async(std::launch::async, [&] {
        Seen seen;
        // Until each has been seen often, however the threads are scheduled.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((seen.files < 1000 || seen.refused < 1000) &&
               std::chrono::steady_clock::now() < until) {
            const WavFile read = WavFile::read(path("buzz.wav"));
            if (read.isValid())
                ++seen.files;
            else if (read.error() == "it is not a regular file")
                ++seen.refused;
            else
                seen.other << read.error();
        }
        return seen;
    });
    const bool finished = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    done = true;
    swapper.join();
    if (!finished) {
        // A writer lets the read that waits go, so the test can end.
        for (const QByteArray& name : {file, fifo}) {
            const int writer = open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
    }
    const Seen seen = reading.get();
    ASSERT_TRUE(finished) << "a read waited on the FIFO";
    EXPECT_GT(seen.files, 0);
    EXPECT_GT(seen.refused, 0) << "the swap never showed";
    EXPECT_EQ(seen.other, QStringList());
}

// The cap is checked by size before anything is read: a sparse 100 MiB file whose first bytes
// are a good WAV would play if it were read, so its refusal can only come from its size.
TEST_F(WavOnDisk, RefusesALargeFileUnread) {
    QFile sparse(path("huge.wav"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_GT(sparse.write(wav::file(plain, someSamples)), 0);
    ASSERT_TRUE(sparse.resize(100 * 1024 * 1024));
    sparse.close();
    ASSERT_TRUE(WavFile::parse(QByteArray(wav::file(plain, someSamples)) + QByteArray(1000, '\0'))
                    .isValid());
    EXPECT_EQ(WavFile::read(path("huge.wav")).error(),
              "the file is larger than 4 MiB (104857600 bytes)");
}

TEST_F(WavOnDisk, TakesAFileExactlyAtTheCap) {
    const QByteArray good = wav::file(plain, someSamples);
    const QByteArray atCap = good + QByteArray(WavFile::maxFileSize - good.size(), '\0');
    ASSERT_TRUE(write(path("at.wav"), atCap));
    ASSERT_TRUE(write(path("over.wav"), atCap + '\0'));
    EXPECT_TRUE(WavFile::read(path("at.wav")).isValid())
        << WavFile::read(path("at.wav")).error().toStdString();
    EXPECT_EQ(WavFile::read(path("over.wav")).error(),
              "the file is larger than 4 MiB (4194305 bytes)");
}

} // namespace
