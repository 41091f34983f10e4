#include "sound_player.h"

#include "wav_file.h"

#include <QAudioSink>
#include <QDir>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Each cue opens a fresh stream, so its buffer delays no onset; it only has to outlast a busy
// moment of the event loop between two top-ups. Smaller than about 40 ms, cues stutter when the
// machine is busy; larger, the server lets the device itself buffer more.
constexpr int bufferMilliseconds = 60;
constexpr int feedMilliseconds = 10;
// Long enough for the sound server to have played the last sample on any sane device.
constexpr int releaseMilliseconds = 500;
constexpr int settleMilliseconds = 10;

qsizetype bufferBytes(const QAudioFormat& format) {
    return format.bytesForDuration(bufferMilliseconds * 1000);
}

void printLine(const QString& line) {
    std::fprintf(stderr, "korvelin: %s\n", line.toLocal8Bit().constData());
}

// Qt's PulseAudio backend warns on stderr when there is no sound server; the player reports
// that case itself, in one line.
class QuietSoundServerWarnings {
public:
    QuietSoundServerWarnings() { previous = qInstallMessageHandler(filter); }
    ~QuietSoundServerWarnings() { qInstallMessageHandler(previous.exchange(nullptr)); }
    QuietSoundServerWarnings(const QuietSoundServerWarnings&) = delete;
    QuietSoundServerWarnings& operator=(const QuietSoundServerWarnings&) = delete;

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("PulseAudioService:")))
            return;
        if (const QtMessageHandler next = previous.load())
            next(type, context, message);
    }

    static inline std::atomic<QtMessageHandler> previous = nullptr;
};

} // namespace

SoundPlayer::SoundPlayer(const QString& programDirectory) : directory(programDirectory) {
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(feedMilliseconds);
    QObject::connect(&feeder, &QTimer::timeout, &feeder, [this] { feed(); });
    release.setTimerType(Qt::PreciseTimer);
    release.setSingleShot(true);
    release.setInterval(releaseMilliseconds);
    QObject::connect(&release, &QTimer::timeout, &release, [this] { stopPlaying(); });
}

SoundPlayer::~SoundPlayer() {
    const bool open = playing != nullptr;
    stopPlaying();
    chosen = nullptr;
    // Each sink closes its stream without waiting for it to drain.
    cues.clear();
    // Closing a stream leaves the server's answers on their way, and at exit Qt 6.4 tears the
    // connection down without locking it: an answer arriving then aborts the program. Give them
    // the moment they need.
    if (open)
        QThread::msleep(settleMilliseconds);
}

void SoundPlayer::load() {
    if (loaded)
        return;
    loaded = true;
    {
        const QuietSoundServerWarnings quiet;
        output = QMediaDevices::defaultAudioOutput();
    }
    if (output.isNull())
        printLine(QStringLiteral("cannot play sounds: there is no audio output device"));
    cueFor(QDir(directory).filePath(QStringLiteral("buzz.wav")));
    cueFor(QDir(directory).filePath(QStringLiteral("puff.wav")));
    for (const auto& cue : cues)
        check(*cue);
    warmUp();
}

// Qt opens a second connection to the sound server, the one it plays through, when an output
// first starts; that reads the client's configuration and key from disk and takes milliseconds.
// Starting an output here, with nothing to play, does it before the game needs a cue; the
// release timer closes it as it closes any cue.
void SoundPlayer::warmUp() {
    const auto found = std::find_if(cues.begin(), cues.end(),
                                    [](const auto& cue) { return cue->sink != nullptr; });
    if (found == cues.end())
        return;
    Cue& cue = **found;
    cue.sink->setBufferSize(bufferBytes(cue.sink->format()));
    stream = cue.sink->start();
    if (!stream)
        return;
    playing = &cue;
    written = cue.samples.size();
    release.start();
}

void SoundPlayer::setSoundFile(const std::string& path) {
    chosen = &cueFor(QString::fromStdString(path));
}

void SoundPlayer::playSound() {
    stopPlaying();
    if (!chosen || !chosen->sink)
        return;
    // Set it each time: a restarted sink asks for the buffer the server last granted, which the
    // server then cuts down again, until the cues stutter.
    chosen->sink->setBufferSize(bufferBytes(chosen->sink->format()));
    stream = chosen->sink->start();
    if (!stream) {
        report(*chosen, QStringLiteral("the audio output did not start"));
        return;
    }
    playing = chosen;
    written = 0;
    feed();
}

SoundPlayer::Cue& SoundPlayer::cueFor(const QString& path) {
    const QString wanted = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const auto found = std::find_if(cues.begin(), cues.end(),
                                    [&](const auto& cue) { return cue->path == wanted; });
    if (found != cues.end())
        return **found;
    Cue& cue = *cues.emplace_back(std::make_unique<Cue>());
    cue.path = wanted;
    if (loaded)
        check(cue);
    return cue;
}

void SoundPlayer::check(Cue& cue) {
    if (cue.checked)
        return;
    cue.checked = true;
    const WavFile file = WavFile::read(cue.path);
    if (!file.isValid()) {
        report(cue, file.error());
        return;
    }
    if (output.isNull())
        return;
    const QAudioFormat& format = file.format();
    if (!output.isFormatSupported(format)) {
        report(cue, QStringLiteral("the audio output cannot play %1 Hz, %2 channels")
                        .arg(format.sampleRate())
                        .arg(format.channelCount()));
        return;
    }
    const char silence = format.sampleFormat() == QAudioFormat::UInt8 ? '\x80' : '\0';
    cue.samples = file.samples() + QByteArray(bufferBytes(format), silence);
    cue.sink = std::make_unique<QAudioSink>(output, format);
}

void SoundPlayer::report(Cue& cue, const QString& reason) {
    if (cue.reported)
        return;
    cue.reported = true;
    printLine(QStringLiteral("cannot play %1: %2").arg(QDir::toNativeSeparators(cue.path), reason));
}

void SoundPlayer::feed() {
    if (!playing)
        return;
    QAudioSink& sink = *playing->sink;
    if (sink.state() == QAudio::StoppedState) {
        stopPlaying();
        return;
    }
    const qsizetype frameBytes = sink.format().bytesPerFrame();
    const qsizetype room = sink.bytesFree() / frameBytes * frameBytes;
    const qsizetype count = std::min(room, playing->samples.size() - written);
    if (count > 0) {
        const qint64 done = stream->write(playing->samples.constData() + written, count);
        if (done > 0)
            written += done;
    }
    if (written < playing->samples.size()) {
        if (!feeder.isActive())
            feeder.start();
    } else {
        feeder.stop();
        release.start();
    }
}

void SoundPlayer::stopPlaying() {
    feeder.stop();
    release.stop();
    if (playing)
        playing->sink->stop();
    playing = nullptr;
    stream = nullptr;
}
