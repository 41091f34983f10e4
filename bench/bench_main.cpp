#include "monitor_recording.h"
#include "private_pulse_audio.h"
#include "probe_process.h"
#include "process_usage.h"
#include "screen_watch.h"
#include "sound_onsets.h"
#include "statistics.h"
#include "timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRect>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int levels = 20;
constexpr int startUpRuns = 15;
constexpr int idleSettleMs = 3000;
constexpr int idleMs = 10000;
constexpr int soundPlays = 60;
// The flash interval at speed 20: the quickest the game asks for its buzz.
constexpr int soundIntervalMs = 105;

const QString gameProbe = QStringLiteral(KORVELIN_GAME_PROBE);
const QString bareProbe = QStringLiteral(KORVELIN_BARE_PROBE);
const QString soundProbe = QStringLiteral(KORVELIN_SOUND_PROBE);
const QString bareWindow = QStringLiteral(KORVELIN_BARE_WINDOW);
const QString openLog = QStringLiteral(KORVELIN_OPEN_LOG_MODULE);
const QString game = QStringLiteral(KORVELIN_BINARY);
const QString programDirectory = QStringLiteral(KORVELIN_PROGRAM_DIR);

// The game window's size, where its squares' centres stand in it and the colour each shows
// before the game starts; the bare window copies them.
constexpr QSize windowSize{425, 371};
constexpr std::array<QPoint, 4> squareCentres{{{208, 68}, {320, 172}, {208, 276}, {96, 172}}};
constexpr std::array<QRgb, 4> dimColours{0x800000, 0x000080, 0x808000, 0x008000};

struct Verdict {
    QString figure;
    QString measured;
    QString target;
    // None for a figure that is reported with no target.
    std::optional<bool> met;
};
std::vector<Verdict> verdicts;

void say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

void judge(const QString& figure, const QString& measured, const QString& target,
           std::optional<bool> met) {
    verdicts.push_back({figure, measured, target, met});
}

QString fixed(double value, int decimals = 3) {
    return QString::number(value, 'f', decimals);
}

// A figure with its baseline beside it, in columns.
void row(const QString& name, const QString& measured, const QString& baseline) {
    say(QStringLiteral("    %1 %2 %3").arg(name, -30).arg(measured, 12).arg(baseline, 14));
}

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString cpuModel() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown");
}

// --- 1 to 3 and the cost of play: the playthroughs ---------------------------------------------

struct SpeedRun {
    QString speed;
    Timeline game;
    Timeline bare;
    std::optional<Onsets> sound;
    int opensDuringPlay = -1;
    QStringList openedDuringPlay;
};

// What the open log of the game's probe shows between the first click and the last.
void readOpens(const QString& path, SpeedRun& run) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return;
    run.opensDuringPlay = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const qint64 at = line.left(space).toLongLong();
        if (space > 0 && at >= run.game.playStart && at <= run.game.playEnd) {
            ++run.opensDuringPlay;
            const QString opened = QString::fromLocal8Bit(line.mid(space + 1));
            if (!run.openedDuringPlay.contains(opened))
                run.openedDuringPlay.push_back(opened);
        }
    }
}

SpeedRun playThrough(const QString& speed, const QProcessEnvironment& environment,
                     PrivatePulseAudio* server, MonitorRecording& recorder,
                     const std::vector<std::vector<qint16>>& cues) {
    QTemporaryDir scratch;
    const QString opens = scratch.filePath(QStringLiteral("opens"));
    QProcessEnvironment gameEnvironment = environment;
    gameEnvironment.insert(QStringLiteral("LD_PRELOAD"), openLog);
    gameEnvironment.insert(QStringLiteral("KORVELIN_OPEN_LOG"), opens);

    const bool recording = server && recorder.start(*server);
    if (recording)
        pause(300);
    // The two run side by side, so that the machine's noise falls on both alike.
    ProbeProcess gameRun(gameProbe, {programDirectory, speed, QString::number(levels)},
                         gameEnvironment);
    ProbeProcess bareRun(bareProbe, {speed, QString::number(levels)}, environment);
    gameRun.start();
    bareRun.start();
    waitForAll({&gameRun, &bareRun}, 10 * 60 * 1000);

    SpeedRun run;
    run.speed = speed;
    run.game = Timeline::of(gameRun, levels);
    run.bare = Timeline::of(bareRun, levels);
    if (recording)
        run.sound = onsetsOf(recorder.stop(), cues, run.game.flashes);
    readOpens(opens, run);
    return run;
}

void reportTimeline(const SpeedRun& run) {
    const Timeline& game = run.game;
    const Timeline& bare = run.bare;
    say(QStringLiteral("  speed %1: %2 events, error against the ideal moment in ms")
            .arg(run.speed)
            .arg(game.error.count));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare timers"));
    row(QStringLiteral("median"), fixed(game.error.median), fixed(bare.error.median));
    row(QStringLiteral("p99"), fixed(game.error.p99), fixed(bare.error.p99));
    row(QStringLiteral("largest"), fixed(game.error.largest), fixed(bare.error.largest));
    row(QStringLiteral("drift (level 20 - level 1)"), fixed(game.drift), fixed(bare.drift));
    row(QStringLiteral("  the same, like for like"), fixed(game.matchedDrift),
        fixed(bare.matchedDrift));
    for (const Timeline* timeline : {&game, &bare})
        if (!timeline->problem.isEmpty())
            say(QStringLiteral("    problem: ") + timeline->problem);
    const bool ran = game.problem.isEmpty() && bare.problem.isEmpty();
    judge(QStringLiteral("1. timing p99, speed ") + run.speed,
          fixed(game.error.p99) + QStringLiteral(" ms (bare ") + fixed(bare.error.p99) + ")",
          QStringLiteral("<= bare + 0.5 ms, <= 1 ms"),
          ran && game.error.p99 <= bare.error.p99 + 0.5 && game.error.p99 <= 1.0);
    judge(QStringLiteral("1. drift, speed ") + run.speed,
          fixed(game.drift) + QStringLiteral(" ms (bare ") + fixed(bare.drift) + ")",
          QStringLiteral("within 0.5 ms"), ran && std::abs(game.drift) <= 0.5);
}

void reportResponse(const std::vector<SpeedRun>& runs) {
    std::vector<double> game, bare;
    for (const SpeedRun& run : runs) {
        game.insert(game.end(), run.game.responses.begin(), run.game.responses.end());
        bare.insert(bare.end(), run.bare.responses.begin(), run.bare.responses.end());
    }
    const Summary g = summarize(game), b = summarize(bare);
    say(QStringLiteral(
            "2. Response: press on a dim square to that square shown lit, ms (%1 presses, "
            "both speeds)")
            .arg(g.count));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare widget"));
    row(QStringLiteral("median"), fixed(g.median), fixed(b.median));
    row(QStringLiteral("p99"), fixed(g.p99), fixed(b.p99));
    row(QStringLiteral("largest"), fixed(g.largest), fixed(b.largest));
    const double ratio = b.p99 > 0 ? g.p99 / b.p99 : 0;
    row(QStringLiteral("p99, game / bare"), fixed(ratio, 2), QString());
    judge(QStringLiteral("2. response p99"),
          fixed(g.p99) + QStringLiteral(" ms, ") + fixed(ratio, 2) + QStringLiteral("x bare"),
          QStringLiteral("< 2 ms, <= 1.2x bare"), g.count > 0 && g.p99 < 2.0 && ratio <= 1.2);
}

// --- 3: sound
// --------------------------------------------------------------------------------------

struct SoundProbeRun {
    QString name;
    Onsets onsets;
    std::vector<double> callMicroseconds;
    QString problem;
};

SoundProbeRun probeSound(const QString& kind, const QString& name, PrivatePulseAudio& server,
                         MonitorRecording& recorder, const std::vector<std::vector<qint16>>& cues) {
    SoundProbeRun run;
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
    const MonitorTake recording = recorder.stop();
    if (!probe.succeeded()) {
        run.problem = probe.failure();
        return run;
    }
    std::vector<qint64> asked;
    for (const QStringList& play : probe.records(QStringLiteral("play"))) {
        asked.push_back(play[0].toLongLong());
        run.callMicroseconds.push_back(play[1].toDouble() / 1000);
    }
    run.onsets = onsetsOf(recording, cues, asked);
    return run;
}

void reportSound(const std::vector<SpeedRun>& runs, const std::vector<SoundProbeRun>& probes) {
    say(QStringLiteral("3. Sound"));
    const SoundProbeRun* player = nullptr;
    for (const SoundProbeRun& probe : probes)
        if (probe.name == QLatin1String("SoundPlayer"))
            player = &probe;
    say(QStringLiteral(
            "  cost of the call that starts a sound, microseconds (%1 calls, %2 ms apart)")
            .arg(soundPlays)
            .arg(soundIntervalMs));
    row(QString(), QStringLiteral("median"), QStringLiteral("p99"));
    for (const SoundProbeRun& probe : probes) {
        const Summary cost = summarize(probe.callMicroseconds);
        row(probe.name == QLatin1String("SoundPlayer") ? QStringLiteral("playSound (the game's)")
                                                       : probe.name,
            fixed(cost.median, 0), fixed(cost.p99, 0));
    }

    say(QStringLiteral("  files opened during play (from the first click to the last)"));
    for (const SpeedRun& run : runs) {
        say(QStringLiteral("    speed %1: %2").arg(run.speed).arg(run.opensDuringPlay));
        for (const QString& path : run.openedDuringPlay)
            say(QStringLiteral("      ") + path);
        judge(QStringLiteral("3. files opened in play, speed ") + run.speed,
              QString::number(run.opensDuringPlay), QStringLiteral("none"),
              run.opensDuringPlay == 0);
    }

    say(QStringLiteral(
        "  from the moment to the first sample of the buzz at the sound server, ms"));
    row(QString(), QStringLiteral("median"), QStringLiteral("p99"));
    double bestProbe = -1;
    std::vector<double> gameLatencies;
    int gameMissing = 0;
    for (const SpeedRun& run : runs) {
        if (!run.sound)
            continue;
        const Summary latency = summarize(run.sound->latencies);
        row(QStringLiteral("game, flash shown, speed ") + run.speed, fixed(latency.median, 2),
            fixed(latency.p99, 2));
        if (run.sound->missing > 0)
            say(QStringLiteral("      %1 flashes without their buzz").arg(run.sound->missing));
        gameLatencies.insert(gameLatencies.end(), run.sound->latencies.begin(),
                             run.sound->latencies.end());
        gameMissing += run.sound->missing;
    }
    for (const SoundProbeRun& probe : probes) {
        if (!probe.problem.isEmpty()) {
            say(QStringLiteral("    %1: %2").arg(probe.name, probe.problem));
            continue;
        }
        const Summary latency = summarize(probe.onsets.latencies);
        row(probe.name + QStringLiteral(", call"), fixed(latency.median, 2), fixed(latency.p99, 2));
        if (probe.onsets.missing > 0)
            say(QStringLiteral("      %1 plays not heard").arg(probe.onsets.missing));
        if (probe.name != QLatin1String("SoundPlayer") && probe.onsets.missing == 0 &&
            (bestProbe < 0 || latency.p99 < bestProbe))
            bestProbe = latency.p99;
    }
    if (player) {
        const Summary cost = summarize(player->callMicroseconds);
        judge(QStringLiteral("3. playSound cost"),
              fixed(cost.median, 0) + QStringLiteral(" us median, ") + fixed(cost.p99, 0) +
                  QStringLiteral(" us p99"),
              QString(), std::nullopt);
    }
    if (!gameLatencies.empty() && bestProbe >= 0) {
        const Summary latency = summarize(gameLatencies);
        judge(QStringLiteral("3. flash to buzz p99"),
              fixed(latency.p99, 2) + QStringLiteral(" ms (best probe ") + fixed(bestProbe, 2) +
                  ")",
              QStringLiteral("<= best probe + 3 ms, < 20 ms"),
              gameMissing == 0 && latency.p99 <= bestProbe + 3 && latency.p99 < 20);
    }
}

// --- 4 to 6: the real program on an X server
// -------------------------------------------------------

QPoint windowCorner() {
    QRect frame(QPoint(0, 0), windowSize);
    frame.moveCenter(QRect(0, 0, ScreenWatch::width, ScreenWatch::height).center());
    return frame.topLeft();
}

bool squaresShown(const ScreenWatch& screen) {
    const QPoint corner = windowCorner();
    for (std::size_t square = 0; square < squareCentres.size(); ++square) {
        const QPoint at = corner + squareCentres[square];
        if (screen.pixel(at.x(), at.y()) != dimColours[square])
            return false;
    }
    return true;
}

// Polls the screen until the squares are shown or gone; false if that does not come in time.
bool waitForSquares(const ScreenWatch& screen, bool shown, int milliseconds,
                    Clock::time_point* when = nullptr) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < deadline) {
        if (squaresShown(screen) == shown) {
            if (when)
                *when = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Milliseconds from the start of the program to its squares on the screen; negative if they
// never came.
double startUp(const ScreenWatch& screen, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Clock::time_point started = Clock::now();
    process.start(program, arguments);
    Clock::time_point shown;
    const bool ok = waitForSquares(screen, true, 10000, &shown);
    process.kill();
    process.waitForFinished(5000);
    waitForSquares(screen, false, 5000);
    return ok ? std::chrono::duration<double, std::milli>(shown - started).count() : -1;
}

void measureStartUp(const ScreenWatch& screen, const QProcessEnvironment& environment) {
    say(QStringLiteral(
        "4. Start-up: from the start of the program to its squares on the screen, ms"));
    std::vector<double> gameTimes, bareTimes, ratios;
    // The first of each only warms the caches.
    for (int run = 0; run <= startUpRuns; ++run) {
        const double g = startUp(screen, game, {}, environment);
        const double b = startUp(screen, bareWindow, {programDirectory}, environment);
        if (g < 0 || b < 0) {
            say(QStringLiteral("    a window never showed its squares (game %1, bare %2)")
                    .arg(fixed(g), fixed(b)));
            judge(QStringLiteral("4. start-up"), QStringLiteral("no first paint"),
                  QStringLiteral("<= 1.10x bare"), false);
            return;
        }
        if (run == 0)
            continue;
        gameTimes.push_back(g);
        bareTimes.push_back(b);
        ratios.push_back(g / b);
    }
    row(QString(), QStringLiteral("game"), QStringLiteral("bare window"));
    const Summary g = summarize(gameTimes), b = summarize(bareTimes);
    row(QStringLiteral("median of %1").arg(startUpRuns), fixed(g.median, 1), fixed(b.median, 1));
    row(QStringLiteral("fastest"), fixed(*std::min_element(gameTimes.begin(), gameTimes.end()), 1),
        fixed(*std::min_element(bareTimes.begin(), bareTimes.end()), 1));
    row(QStringLiteral("slowest"), fixed(g.largest, 1), fixed(b.largest, 1));
    const double ratio = median(ratios);
    row(QStringLiteral("median of game / bare, pair by pair"), fixed(ratio, 3), QString());
    judge(QStringLiteral("4. start-up"),
          fixed(g.median, 1) + QStringLiteral(" ms, ") + fixed(ratio, 3) + QStringLiteral("x bare"),
          QStringLiteral("<= 1.10x bare"), ratio <= 1.10);
}

void measureIdle(const ScreenWatch& screen, const QProcessEnvironment& environment,
                 const std::vector<SpeedRun>& runs) {
    say(QStringLiteral("5. Idle: %1 s with no game running, after %2 s to settle")
            .arg(idleMs / 1000)
            .arg(idleSettleMs / 1000));
    QProcess gameProcess, bareProcess;
    for (QProcess* process : {&gameProcess, &bareProcess}) {
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    gameProcess.start(game, QStringList());
    const bool gameShown = waitForSquares(screen, true, 10000);
    bareProcess.start(bareWindow, {programDirectory});
    pause(idleSettleMs);
    const ProcessUsage gameBefore = ProcessUsage::of(gameProcess.processId());
    const ProcessUsage bareBefore = ProcessUsage::of(bareProcess.processId());
    pause(idleMs);
    const ProcessUsage gameAfter = ProcessUsage::of(gameProcess.processId());
    const ProcessUsage bareAfter = ProcessUsage::of(bareProcess.processId());
    const bool running = gameShown && gameProcess.state() == QProcess::Running &&
                         bareProcess.state() == QProcess::Running;
    for (QProcess* process : {&gameProcess, &bareProcess}) {
        process->kill();
        process->waitForFinished(5000);
    }
    if (!running) {
        say(QStringLiteral("    a program ended or never showed its window"));
        judge(QStringLiteral("5. idle"), QStringLiteral("did not run"), QString(), false);
        return;
    }
    const double seconds = idleMs / 1000.0;
    const qint64 gameWakeUps = gameAfter.wakeUpsSince(gameBefore);
    const qint64 bareWakeUps = bareAfter.wakeUpsSince(bareBefore);
    const double gameCpu = double(gameAfter.cpuNanosecondsSince(gameBefore)) / 1e6;
    const double bareCpu = double(bareAfter.cpuNanosecondsSince(bareBefore)) / 1e6;
    row(QString(), QStringLiteral("game"), QStringLiteral("bare + sound"));
    row(QStringLiteral("wake-ups a second"), fixed(double(gameWakeUps) / seconds, 1),
        fixed(double(bareWakeUps) / seconds, 1));
    row(QStringLiteral("CPU, ms a second"), fixed(gameCpu / seconds, 3),
        fixed(bareCpu / seconds, 3));
    row(QStringLiteral("threads"), QString::number(gameAfter.threads.size()),
        QString::number(bareAfter.threads.size()));
    judge(QStringLiteral("5. idle wake-ups"),
          QStringLiteral("%1 (bare %2) in %3 s").arg(gameWakeUps).arg(bareWakeUps).arg(seconds),
          QStringLiteral("<= bare"), gameWakeUps <= bareWakeUps);
    judge(QStringLiteral("5. idle CPU"),
          fixed(gameCpu, 2) + QStringLiteral(" ms (bare ") + fixed(bareCpu, 2) +
              QStringLiteral(") in 10 s"),
          QStringLiteral("<= bare"), gameCpu <= bareCpu);

    say(QStringLiteral("  during play, CPU ms a second of play (offscreen, sound on)"));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare timers"));
    for (const SpeedRun& run : runs)
        row(QStringLiteral("speed ") + run.speed, fixed(run.game.cpuPerSecond, 2),
            fixed(run.bare.cpuPerSecond, 2));
    for (const SpeedRun& run : runs)
        if (run.speed == QLatin1String("20"))
            judge(QStringLiteral("5. CPU in play, speed 20"),
                  fixed(run.game.cpuPerSecond, 2) + QStringLiteral(" ms/s (bare ") +
                      fixed(run.bare.cpuPerSecond, 2) + ")",
                  QString(), std::nullopt);

    say(QStringLiteral("6. Memory: peak resident, MB"));
    row(QString(), QStringLiteral("game"), QStringLiteral("bare + sound"));
    const double gamePeak = double(gameAfter.peakKilobytes) / 1024;
    const double barePeak = double(bareAfter.peakKilobytes) / 1024;
    row(QStringLiteral("peak"), fixed(gamePeak, 1), fixed(barePeak, 1));
    judge(QStringLiteral("6. peak memory"),
          fixed(gamePeak, 1) + QStringLiteral(" MB (bare ") + fixed(barePeak, 1) + ")",
          QStringLiteral("<= bare + 10 MB"), gamePeak <= barePeak + 10);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Clock::time_point began = Clock::now();
    say(QStringLiteral("Korvelin benchmarks"));
    say(QStringLiteral("machine: %1 processors, %2, kernel %3, Qt %4")
            .arg(QThread::idealThreadCount())
            .arg(cpuModel(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion())));

    // Every program here plays into a private sound server, or into none: never the machine's.
    QTemporaryDir runtime;
    PrivatePulseAudio server;
    MonitorRecording recorder;
    const bool sound = server.start();
    QProcessEnvironment environment =
        sound ? server.environment() : QProcessEnvironment::systemEnvironment();
    if (!sound) {
        say(QStringLiteral("no private sound server, so no sound figures: ") + server.error());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("unix:") + runtime.filePath(QStringLiteral("none")));
    }
    const std::vector<std::vector<qint16>> cues{
        recordedSamples(QDir(programDirectory).filePath(QStringLiteral("buzz.wav"))),
        recordedSamples(QDir(programDirectory).filePath(QStringLiteral("puff.wav")))};
    if (sound)
        // A fresh server delays its first sounds.
        pause(2000);

    QProcessEnvironment offscreen = environment;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    say(QString());
    say(QStringLiteral("1. Timing fidelity: %1 levels played perfectly on the real window and "
                       "timers (offscreen), beside the bare precise timers")
            .arg(levels));
    std::vector<SpeedRun> runs;
    for (const QString& speed : {QStringLiteral("5"), QStringLiteral("20")}) {
        runs.push_back(playThrough(speed, offscreen, sound ? &server : nullptr, recorder, cues));
        reportTimeline(runs.back());
    }
    say(QString());
    reportResponse(runs);

    say(QString());
    std::vector<SoundProbeRun> probes;
    if (sound) {
        probes.push_back(probeSound(QStringLiteral("player"), QStringLiteral("SoundPlayer"), server,
                                    recorder, cues));
        probes.push_back(probeSound(QStringLiteral("effect"), QStringLiteral("QSoundEffect"),
                                    server, recorder, cues));
        probes.push_back(probeSound(QStringLiteral("sink"), QStringLiteral("QAudioSink 20 ms"),
                                    server, recorder, cues));
    }
    reportSound(runs, probes);

    say(QString());
    ScreenWatch screen;
    if (screen.start()) {
        QProcessEnvironment onScreen = environment;
        onScreen.insert(QStringLiteral("DISPLAY"), screen.display());
        onScreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        measureStartUp(screen, onScreen);
        say(QString());
        measureIdle(screen, onScreen, runs);
    } else {
        say(QStringLiteral("no private X server, so no start-up, idle or memory figures: ") +
            screen.error());
    }

    say(QString());
    say(QStringLiteral("Targets"));
    for (const Verdict& verdict : verdicts)
        say(QStringLiteral("  %1 %2 %3 %4")
                .arg(verdict.figure, -34)
                .arg(verdict.measured, -42)
                .arg(verdict.target, -30)
                .arg(!verdict.met   ? QString()
                     : *verdict.met ? QStringLiteral("met")
                                    : QStringLiteral("MISSED")));
    say(QStringLiteral("(%1 s)").arg(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count()));
    return 0;
}
