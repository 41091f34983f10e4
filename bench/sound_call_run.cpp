/*
 * Records the private sound server while a separate probe makes its calls, then matches the
 * moments the probe printed against the recording to tell when each play was heard.
 */
#include "sound_call_run.h"

#include "bench_programs.h"
#include "monitor_recording.h"
#include "private_pulse_audio.h"
#include "probe_process.h"

#include <QDir>

SoundCallRun runSoundCalls(const QString& kind, const QString& name, PrivatePulseAudio& server,
                           MonitorRecording& recorder,
                           const std::vector<std::vector<qint16>>& cues) {
    SoundCallRun run;
    run.name = name;
    if (!recorder.start(server)) {
        run.problem = recorder.error();
        return run;
    }
    pause(300);
    ProbeProcess probe(soundProbe,
                       {kind, QDir(programDirectory).filePath(QStringLiteral("buzz.wav")),
                        QString::number(soundPlays), QString::number(soundIntervalMs)},
                       server.environment());
    probe.start();
    waitForAll({&probe}, 60 * 1000);
    // Stopped before the probe's result is looked at, so a failed probe does not leave the
    // recorder running.
    const MonitorTake recording = recorder.stop();
    if (!probe.succeeded()) {
        run.problem = probe.failure();
        return run;
    }
    std::vector<qint64> asked;
    for (const QStringList& play : probe.records(QStringLiteral("play"))) {
        asked.push_back(play[0].toLongLong());
        // The probe prints nanoseconds: 250000 becomes 250 microseconds here, while the moment
        // stays in nanoseconds for onsetsOf.
        run.callMicroseconds.push_back(play[1].toDouble() / 1000);
    }
    run.onsets = onsetsOf(recording, cues, asked);
    return run;
}
