/*
 * Records a sound server's monitor through parec and remembers when the samples came. start()
 * launches the process and waits for the first bytes; onRead appends each arrival to one buffer
 * and notes the time with the running sample count. stop() turns the buffer into samples and hands
 * over those notes, which arrivalOf searches.
 */
#include "monitor_recording.h"

#include "private_pulse_audio.h"
#include "process_ending.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace {

// Small pieces, so that each arrives soon after the server mixed it.
constexpr int pieceMilliseconds = 2;
constexpr int waitMilliseconds = 5000;

} // namespace

// The running counts do not fall, so a binary search finds the first piece that ends past the
// sample. With counts 96 and 192, sample 95 is in the first piece and 96 in the second; sample 192
// has not arrived and gives the latest possible time.
MonitorTake::Clock::time_point MonitorTake::arrivalOf(std::size_t sample) const {
    const auto piece = std::upper_bound(
        pieces.begin(), pieces.end(), sample,
        [](std::size_t wanted, const auto& piece) { return wanted < piece.second; });
    return piece == pieces.end() ? Clock::time_point::max() : piece->first;
}

bool MonitorRecording::start(const PrivatePulseAudio& server) {
    endProcess(recorder);
    bytes.clear();
    pieces.clear();
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty()) {
        problem = QStringLiteral("parec is not installed (Debian package pulseaudio-utils)");
        return false;
    }
    // The same QProcess is used again, and a connection left from an earlier start would run
    // onRead twice.
    QObject::disconnect(&recorder, nullptr, nullptr, nullptr);
    QObject::connect(&recorder, &QProcess::readyReadStandardOutput, &recorder,
                     [this] { onRead(); });
    recorder.setProcessEnvironment(server.environment());
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(parec,
                   {QStringLiteral("--device=") + server.sinkName() + QStringLiteral(".monitor"),
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=%1").arg(Recording::sampleRate),
                    QStringLiteral("--latency-msec=%1").arg(pieceMilliseconds)});
    const QDeadlineTimer deadline(waitMilliseconds);
    // waitForReadyRead emits the signal that runs onRead, which is what fills bytes.
    while (bytes.isEmpty()) {
        if (deadline.hasExpired() || !recorder.waitForReadyRead(int(deadline.remainingTime()))) {
            problem = QStringLiteral("parec delivered nothing from the sink's monitor");
            endProcess(recorder);
            return false;
        }
    }
    return true;
}

void MonitorRecording::onRead() {
    bytes += recorder.readAllStandardOutput();
    // Counted from the whole buffer, so a sample split between reads counts once complete: 5 bytes
    // give 2, and 3 more give 4.
    pieces.emplace_back(MonitorTake::Clock::now(), std::size_t(bytes.size() / 2));
}

MonitorTake MonitorRecording::stop() {
    endProcess(recorder);
    MonitorTake take;
    take.samples.resize(std::size_t(bytes.size() / 2));
    qFromLittleEndian<qint16>(bytes.constData(), qsizetype(take.samples.size()),
                              take.samples.data());
    take.pieces = std::move(pieces);
    pieces.clear();
    return take;
}
