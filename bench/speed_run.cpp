/*
 * Plays one speed on the game and on the bare timers at once, then gathers what was printed,
 * recorded and logged into one SpeedRun. The game's timeline has to be read first: its flashes are
 * matched to the sound, and its start and end bound the opens that count.
 */
#include "speed_run.h"

#include "bench_programs.h"
#include "monitor_recording.h"
#include "probe_process.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// What the open log of the game's probe shows between the first click and the last.
void readOpens(const QString& path, SpeedRun& run) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return;
    // Set only once the log is open, so that 0 means nothing was opened in play.
    run.opensDuringPlay = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // Only the first space splits, so a path may hold spaces of its own. The empty piece after
        // the last line break has none and is passed over.
        const qsizetype space = line.indexOf(' ');
        const qint64 at = line.left(space).toLongLong();
        if (space > 0 && at >= run.game.playStart && at <= run.game.playEnd) {
            ++run.opensDuringPlay;
            const QString opened = QString::fromLocal8Bit(line.mid(space + 1));
            // A file opened three times adds 3 to the count but one name to the list.
            if (!run.openedDuringPlay.contains(opened))
                run.openedDuringPlay.push_back(opened);
        }
    }
}

} // namespace

SpeedRun playThrough(const QString& speed, const QProcessEnvironment& environment,
                     PrivatePulseAudio* server, MonitorRecording& recorder,
                     const std::vector<std::vector<qint16>>& cues) {
    QTemporaryDir scratch;
    const QString opens = scratch.filePath(QStringLiteral("opens"));
    // A copy, so that the preloaded log reaches the game's probe and not the bare one.
    QProcessEnvironment gameEnvironment = environment;
    gameEnvironment.insert(QStringLiteral("LD_PRELOAD"), openLog);
    gameEnvironment.insert(QStringLiteral("KORVELIN_OPEN_LOG"), opens);

    // A null server or a recorder that fails to start leaves run.sound empty, and the playthrough
    // goes on.
    const bool recording = server && recorder.start(*server);
    if (recording)
        pause(300);
    // The two run side by side, so that the machine's noise falls on both alike.
    ProbeProcess gameRun(gameProbe, {programDirectory, speed, QString::number(playedLevels)},
                         gameEnvironment);
    ProbeProcess bareRun(bareProbe, {speed, QString::number(playedLevels)}, environment);
    gameRun.start();
    bareRun.start();
    waitForAll({&gameRun, &bareRun}, 10 * 60 * 1000);

    SpeedRun run;
    run.speed = speed;
    run.game = Timeline::of(gameRun, playedLevels);
    run.bare = Timeline::of(bareRun, playedLevels);
    if (recording)
        run.sound = onsetsOf(recorder.stop(), cues, run.game.flashes);
    readOpens(opens, run);
    return run;
}
