#include "qt_cue_output.h"

#include "sound_log.h"
#include "wav_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Each cue opens a fresh stream, so its buffer delays no onset; it only has to outlast a busy
// moment of the thread between two top-ups.
constexpr int bufferMilliseconds = 60;
constexpr int feedMilliseconds = 10;
// Long enough for the audio system to have played the last sample on any sane device.
constexpr int releaseMilliseconds = 500;

void say(const QString& line) {
    qCWarning(soundLog).noquote() << line;
}

QAudioFormat audioFormatOf(const PcmFormat& pcm) {
    QAudioFormat format;
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    switch (pcm.sample) {
    case PcmFormat::Sample::UInt8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case PcmFormat::Sample::Int16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case PcmFormat::Sample::Int32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    case PcmFormat::Sample::Float:
        format.setSampleFormat(QAudioFormat::Float);
        break;
    }
    return format;
}

// The cues and their sinks, on the output's thread.
class SinkPlayer : public QObject {
public:
    SinkPlayer() {
        feeder.setTimerType(Qt::PreciseTimer);
        feeder.setInterval(feedMilliseconds);
        connect(&feeder, &QTimer::timeout, this, [this] { feed(); });
        release.setTimerType(Qt::PreciseTimer);
        release.setSingleShot(true);
        release.setInterval(releaseMilliseconds);
        connect(&release, &QTimer::timeout, this, [this] { stop(); });
    }

    ~SinkPlayer() override { stop(); }

    void add(int id, const QString& path, const WavFile& file) {
        if (!looked) {
            looked = true;
            output = QMediaDevices::defaultAudioOutput();
            if (output.isNull())
                say(QStringLiteral("cannot play sounds: there is no audio output device"));
        }
        if (output.isNull())
            return;
        const QAudioFormat format = audioFormatOf(file.format());
        if (!output.isFormatSupported(format)) {
            say(QStringLiteral("cannot play %1: the audio output cannot play %2 Hz, %3 channels")
                    .arg(path)
                    .arg(format.sampleRate())
                    .arg(format.channelCount()));
            return;
        }
        Cue& cue = cues[id];
        // Silence after the samples, so that even a very short file fills the buffer and starts.
        const char silence = format.sampleFormat() == QAudioFormat::UInt8 ? '\x80' : '\0';
        cue.samples = file.samples() + QByteArray(bufferBytes(format), silence);
        cue.sink = std::make_unique<QAudioSink>(output, format);
    }

    void play(int id) {
        stop();
        const auto found = cues.find(id);
        if (found == cues.end())
            return;
        Cue& cue = found->second;
        // Set it each time: a restarted sink asks for the buffer the server last granted, which
        // the server then cuts down again, until the cues stutter.
        cue.sink->setBufferSize(bufferBytes(cue.sink->format()));
        stream = cue.sink->start();
        if (!stream)
            return;
        playing = &cue;
        written = 0;
        feed();
    }

    void stop() {
        feeder.stop();
        release.stop();
        if (playing)
            playing->sink->stop();
        playing = nullptr;
        stream = nullptr;
    }

private:
    struct Cue {
        QByteArray samples;
        std::unique_ptr<QAudioSink> sink;
    };

    static qsizetype bufferBytes(const QAudioFormat& format) {
        return format.bytesForDuration(bufferMilliseconds * 1000);
    }

    void feed() {
        if (!playing)
            return;
        QAudioSink& sink = *playing->sink;
        if (sink.state() == QAudio::StoppedState) {
            stop();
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

    bool looked = false;
    QAudioDevice output;
    std::map<int, Cue> cues;
    Cue* playing = nullptr;
    QIODevice* stream = nullptr;
    qsizetype written = 0;
    // Tops the sink's small buffer up while a cue plays.
    QTimer feeder{this};
    // Closes the sink a while after the last sample was handed over, so the device can rest.
    QTimer release{this};
};

SinkPlayer* sinkPlayer(QObject* player) {
    return static_cast<SinkPlayer*>(player);
}

} // namespace

QtCueOutput::QtCueOutput() : player(new SinkPlayer) {
    thread.setObjectName(QStringLiteral("korvelin sound"));
    player->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, player, &QObject::deleteLater);
    thread.start();
}

QtCueOutput::~QtCueOutput() {
    thread.quit();
    thread.wait();
}

void QtCueOutput::add(int cue, const QString& path, const WavFile& file) {
    QMetaObject::invokeMethod(
        player, [player = sinkPlayer(player), cue, path, file] { player->add(cue, path, file); },
        Qt::QueuedConnection);
}

void QtCueOutput::play(int cue) {
    QMetaObject::invokeMethod(
        player, [player = sinkPlayer(player), cue] { player->play(cue); }, Qt::QueuedConnection);
}

void QtCueOutput::stop() {
    QMetaObject::invokeMethod(
        player, [player = sinkPlayer(player)] { player->stop(); }, Qt::QueuedConnection);
}

std::unique_ptr<CueOutput> makeCueOutput() {
    return std::make_unique<QtCueOutput>();
}
