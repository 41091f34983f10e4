#include "diagnostics.h"
#include "sound_player.h"
#include "wav_file.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int smallBufferMilliseconds = 20;
constexpr int feedMilliseconds = 5;

long long nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Plays a file through QSoundEffect, as simply as Qt offers.
std::function<void()> effectPlayer(const QString& path, QObject& owner) {
    auto* effect = new QSoundEffect(&owner);
    effect->setSource(QUrl::fromLocalFile(path));
    if (!QTest::qWaitFor([effect] { return effect->status() != QSoundEffect::Loading; }, 5000) ||
        effect->status() != QSoundEffect::Ready)
        return {};
    return [effect] { effect->play(); };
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

// Plays the file's samples from memory through a QAudioSink with a small buffer, restarted for
// each play and topped up as it drains. (In pull mode, Qt 6.4 plays nothing through so small a
// buffer.)
std::function<void()> sinkPlayer(const QString& path, QObject& owner) {
    const WavFile file = WavFile::read(path);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!file.isValid() || device.isNull())
        return {};
    const QAudioFormat format = audioFormatOf(file.format());
    auto* sink = new QAudioSink(device, format, &owner);
    auto* feeder = new QTimer(&owner);
    feeder->setTimerType(Qt::PreciseTimer);
    feeder->setInterval(feedMilliseconds);
    struct Feed {
        QByteArray samples;
        QIODevice* stream = nullptr;
        qsizetype written = 0;
    };
    auto feed = std::make_shared<Feed>();
    feed->samples = file.samples();
    const auto topUp = [sink, feeder, feed] {
        const qsizetype frame = sink->format().bytesPerFrame();
        const qsizetype count =
            std::min(sink->bytesFree() / frame * frame, feed->samples.size() - feed->written);
        if (count > 0 && feed->stream)
            feed->written += std::max<qint64>(
                0, feed->stream->write(feed->samples.constData() + feed->written, count));
        if (feed->written >= feed->samples.size())
            feeder->stop();
    };
    QObject::connect(feeder, &QTimer::timeout, feeder, topUp);
    const qsizetype bytes = format.bytesForDuration(smallBufferMilliseconds * 1000);
    return [sink, feeder, feed, topUp, bytes] {
        sink->stop();
        sink->setBufferSize(bytes);
        feed->stream = sink->start();
        feed->written = 0;
        topUp();
        feeder->start();
    };
}

// The game's own player.
std::function<void()> gamePlayer(const QString& path, std::unique_ptr<SoundPlayer>& player) {
    const QFileInfo file(path);
    player = std::make_unique<SoundPlayer>(file.absolutePath());
    player->load();
    player->setSoundFile(file.absoluteFilePath().toStdString());
    return [&player] { player->playSound(); };
}

} // namespace

// sound_probe effect|sink|player FILE COUNT INTERVAL: plays the file COUNT times, INTERVAL ms
// apart, and prints for each play when it was asked for and how long the call took.
int main(int argc, char** argv) {
    installDiagnostics();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QString& kind = arguments[1];
    QObject owner;
    std::unique_ptr<SoundPlayer> game;
    const std::function<void()> play =
        kind == QLatin1String("effect") ? effectPlayer(arguments[2], owner)
        : kind == QLatin1String("sink") ? sinkPlayer(arguments[2], owner)
                                        : gamePlayer(arguments[2], game);
    if (!play) {
        std::fprintf(stderr, "sound_probe: cannot play %s\n", qPrintable(arguments[2]));
        return 1;
    }
    const int count = arguments[3].toInt();
    int played = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(arguments[4].toInt());
    QObject::connect(&pace, &QTimer::timeout, &pace, [&] {
        const long long asked = nanosecondsNow();
        play();
        std::printf("play %lld %lld\n", asked, nanosecondsNow() - asked);
        if (++played == count) {
            pace.stop();
            // Lets the last play end before the program does.
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
    });
    pace.start();
    const int exitCode = QCoreApplication::exec();
    // Qt 6.4 tears its PulseAudio connection down at exit without holding its lock, which now
    // and then aborts the program; everything measured has been printed by then.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
