/*
 * Runs the bench from end to end: sets up the surroundings, measures, reports and judges. The
 * private sound and X servers are started before the stages that need them, and one that cannot
 * start costs its own figures while the rest go on. Environments are built up by copying, from the
 * sound settings to the offscreen or on-screen ones, and are handed to the programs measured. The
 * played runs are kept, because response, sound and play cost are worked out from them later, and
 * Targets gathers verdicts along the way for the closing report.
 */
#include "bench_programs.h"
#include "desktop_packages.h"
#include "idle_cost.h"
#include "monitor_recording.h"
#include "no_sound_server.h"
#include "peak_memory.h"
#include "printing.h"
#include "private_pulse_audio.h"
#include "probe_process.h"
#include "report.h"
#include "response_time.h"
#include "resting_run.h"
#include "screen_watch.h"
#include "set_up_description.h"
#include "sound_call_run.h"
#include "sound_onsets.h"
#include "speed_run.h"
#include "start_up.h"
#include "targets.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>

// korvelin_bench [start-up [extras]]: runs every measurement once (or the start-up's alone), in
// the order of the figures, prints each as it comes and then every figure against its target.
// The start-up is measured on this machine as it is and with a desktop's packages added;
// "extras" adds each of those alone too.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Both words are looked for anywhere among the arguments, and "extras" without "start-up"
    // still runs the full bench.
    const bool startUpOnly = arguments.contains(QStringLiteral("start-up"));
    const bool eachExtra = arguments.contains(QStringLiteral("extras"));
    const auto began = std::chrono::steady_clock::now();
    reportMachine();
    Targets targets;

    // Every program here plays into a private sound server, or into none: never the machine's.
    QTemporaryDir runtime;
    PrivatePulseAudio server;
    NoSoundServer noSoundServer;
    MonitorRecording recorder;
    const bool sound = server.start();
    // With a private server its own environment is used; otherwise the system's is taken and
    // changed below, to keep the programs off the machine's server.
    QProcessEnvironment environment =
        sound ? server.environment() : QProcessEnvironment::systemEnvironment();
    if (!sound) {
        say(QStringLiteral("no private sound server, so no sound figures: ") + server.error());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        noSoundServer.applyTo(environment);
    }
    // The order is buzz, then puff; the same pair goes to the played runs and to the sound calls.
    const std::vector<std::vector<qint16>> cues{
        recordedSamples(QDir(programDirectory).filePath(QStringLiteral("buzz.wav"))),
        recordedSamples(QDir(programDirectory).filePath(QStringLiteral("puff.wav")))};
    if (sound)
        // A fresh server delays its first sounds.
        pause(2000);

    std::vector<SpeedRun> runs;
    if (!startUpOnly) {
        // A copy, so that the offscreen platform does not leak into the on-screen stages, which
        // start from environment again.
        QProcessEnvironment offscreen = environment;
        offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        say(QString());
        reportTimingHeading();
        for (const QString& speed : {QStringLiteral("5"), QStringLiteral("20")}) {
            // Without sound the server pointer is null, and the run is still reported and judged
            // for timing.
            runs.push_back(
                playThrough(speed, offscreen, sound ? &server : nullptr, recorder, cues));
            reportTiming(runs.back());
            targets.judgeTiming(runs.back());
        }
        say(QString());
        // Takes both speeds together, so it waits until the loop has filled runs.
        const ResponseTime response = ResponseTime::of(runs);
        reportResponse(response);
        targets.judgeResponse(response);

        say(QString());
        std::vector<SoundCallRun> calls;
        if (sound)
            for (const auto& [kind, name] :
                 {std::pair{QStringLiteral("player"), QStringLiteral("SoundPlayer")},
                  std::pair{QStringLiteral("effect"), QStringLiteral("QSoundEffect")},
                  std::pair{QStringLiteral("sink"), QStringLiteral("QAudioSink 20 ms")}})
                calls.push_back(runSoundCalls(kind, name, server, recorder, cues));
        reportSound(runs, calls);
        targets.judgeSound(runs, calls);
    }
    say(QString());
    ScreenWatch screen;
    if (screen.start()) {
        QProcessEnvironment onScreen = environment;
        onScreen.insert(QStringLiteral("DISPLAY"), screen.display());
        onScreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No session bus for any of them, as the game gives itself when it finds none: libdbus
        // would otherwise start one for each of the others.
        onScreen.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        reportStartUpHeading();
        say(QStringLiteral("  this machine: ") + describeSetUp(onScreen));
        // Measured first and kept, as it is also the first row that the desktop set-ups are
        // compared with.
        const StartUp startUp = measureStartUp(screen, onScreen);
        reportStartUp(startUp);
        targets.judgeStartUp(startUp);

        // Lives to the end of this block, so its bus is still up during the idle stage; the
        // resting programs are given onScreen, whose bus address is disabled.
        DesktopPackages desktop;
        if (desktop.start()) {
            // The full desktop must stay first: costs has this machine at index 0, so the first
            // set-up lands at index 1, the entry judged below.
            std::vector<SetUp> setUps{desktop.everything(onScreen)};
            if (eachExtra)
                for (const SetUp& alone : desktop.eachAlone(onScreen))
                    setUps.push_back(alone);
            std::vector<std::pair<QString, StartUp>> costs{
                {QStringLiteral("this machine"), startUp}};
            for (const SetUp& setUp : setUps) {
                say(QStringLiteral("  ") + setUp.name + QStringLiteral(": ") +
                    describeSetUp(setUp.environment));
                costs.emplace_back(setUp.name, measureStartUp(screen, setUp.environment));
                reportStartUp(costs.back().second);
            }
            targets.judgeDesktopStartUp(costs[1].second);
            if (eachExtra)
                reportStartUpCosts(costs);
        } else {
            say(QStringLiteral("  no start-up with a desktop's packages: ") + desktop.error());
        }

        if (!startUpOnly) {
            say(QString());
            reportIdleHeading();
            // One rest serves both the idle and the memory figures.
            const RestingRun rest = restBoth(screen, onScreen);
            const IdleCost idle = IdleCost::of(rest);
            reportIdle(idle);
            targets.judgeIdle(idle);
            reportPlayCost(runs);
            targets.notePlayCost(runs);
            if (rest.ran) {
                const PeakMemory memory = PeakMemory::of(rest);
                reportMemory(memory);
                targets.judgeMemory(memory);
            }
        }
    } else {
        say(QStringLiteral("no private X server, so no start-up, idle or memory figures: ") +
            screen.error());
    }

    say(QString());
    reportTargets(targets.verdicts());
    say(QStringLiteral("(%1 s)").arg(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count()));
    // The exit status says that the bench finished, not that the targets were met.
    return 0;
}
