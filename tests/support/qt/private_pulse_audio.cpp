/*
 * Runs a sound server as a child process, with its socket, configuration and log in one temporary
 * directory, and further children as its clients: one plays zeros into the sink, one records the
 * sink's monitor. start() waits for the server's socket before it launches the zeros. During a
 * recording the bytes gather in recorded, while arrivals notes when each piece came;
 * stopRecording() turns the two into samples and a start time. Failures leave their text in
 * problem.
 */
#include "private_pulse_audio.h"

#include "process_ending.h"
#include "wav_builder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>

#include <signal.h>

namespace {

// This limits each wait by itself, so start(), which waits several times, can take longer.
constexpr int waitMilliseconds = 5000;

QString rateArgument() {
    return QStringLiteral("--rate=%1").arg(Recording::sampleRate);
}

} // namespace

Recording::Clock::time_point Recording::timeOf(std::size_t sample) const {
    // At 44100 samples a second, sample 22050 lies half a second after start. The index is not
    // checked against the samples held.
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(double(sample) / sampleRate));
}

bool Recording::writeWav(const QString& path) const {
    // Two bytes a sample, little-endian as WAV wants them whatever the host's order. The default
    // fmt chunk describes 16-bit mono at 44.1 kHz, which is what the samples must be.
    QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), data.data());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(wav::riff(wav::fmtChunk({}) + wav::chunk("data", data))) > 0;
}

PrivatePulseAudio::PrivatePulseAudio() {
    // The signal also fires inside QProcess's waiting calls, not just from the event loop, and
    // startRecording() relies on that.
    QObject::connect(&recorder, &QProcess::readyReadStandardOutput, &recorder,
                     [this] { onRecorded(); });
}

PrivatePulseAudio::~PrivatePulseAudio() {
    stop();
}

// The first variable picks the server; the others keep a client away from the user's own sound
// configuration and runtime files.
std::vector<std::pair<QString, QString>> PrivatePulseAudio::clientVariables() const {
    return {
        {QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + directory.filePath("native")},
        {QStringLiteral("PULSE_CLIENTCONFIG"), directory.filePath("client.conf")},
        {QStringLiteral("XDG_RUNTIME_DIR"), directory.path()},
        {QStringLiteral("HOME"), directory.path()},
    };
}

QProcessEnvironment PrivatePulseAudio::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert() replaces a value inherited from the machine, so a PULSE_SERVER set outside does not
    // get through.
    for (const auto& [name, value] : clientVariables())
        environment.insert(name, value);
    return environment;
}

// The address depends on the directory alone, so this may come before start() and still holds
// after a restart. The variables are not taken back when the fixture ends.
void PrivatePulseAudio::useInThisProcess() const {
    for (const auto& [name, value] : clientVariables())
        qputenv(name.toLatin1().constData(), QFile::encodeName(value));
}

bool PrivatePulseAudio::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        problem = QStringLiteral("pulseaudio is not installed (Debian package pulseaudio)");
        return false;
    }
    if (!directory.isValid()) {
        problem = QStringLiteral("no temporary directory: %1").arg(directory.errorString());
        return false;
    }
    // A client that finds no server must fail, not start one of its own elsewhere.
    QFile config(directory.filePath("client.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0) {
        problem = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    // Closing flushes the text, so that it is on disk before a client reads it.
    config.close();

    // A server killed before leaves its socket behind.
    const QString socket = directory.filePath("native");
    // The wait below takes the socket's existence as the sign that the server is ready, so an old
    // file would end it too soon.
    QFile::remove(socket);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory.path());
    environment.insert(QStringLiteral("HOME"), directory.path());
    server.setProcessEnvironment(environment);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(directory.filePath("server.log"));
    // With -n the default startup script is not read, so the server starts with just the two
    // modules loaded here. Not becoming a daemon keeps it this object's direct child, whose
    // process id freeze() and crash() signal.
    server.start(
        program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
         QStringLiteral("--log-target=stderr"),
         // Without rewinds the monitor shows each sound whole, as it was mixed.
         QStringLiteral("--load=module-null-sink sink_name=%1 rate=%2 channels=1 "
                        "format=s16le norewinds=1")
             .arg(sinkName())
             .arg(Recording::sampleRate),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    // The result is not needed: after a failed launch the state is NotRunning, and the loop below
    // reports it.
    server.waitForStarted(waitMilliseconds);
    const QDeadlineTimer deadline(waitMilliseconds);
    while (!QFileInfo::exists(socket)) {
        if (server.state() == QProcess::NotRunning || deadline.hasExpired()) {
            QFile log(directory.filePath("server.log"));
            log.open(QIODevice::ReadOnly);
            problem = QStringLiteral("pulseaudio did not start: %1")
                          .arg(QString::fromLocal8Bit(log.readAll()).trimmed());
            stop();
            return false;
        }
        QThread::msleep(10);
    }
    // At a low latency the stream of zeros keeps the sink's own latency low too, so each sound
    // is mixed in as soon as it comes.
    return startClient(zeros, QStringLiteral("pacat"),
                       {QStringLiteral("--playback"), QStringLiteral("--device=") + sinkName(),
                        QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--channels=1"), rateArgument(),
                        QStringLiteral("--latency-msec=10")},
                       QStringLiteral("/dev/zero"));
}

// Launches a tool as a client of this server, with its error output passed on to the test's own.
// On failure it sets problem and stops everything, the server included, so start() must come
// before another try.
bool PrivatePulseAudio::startClient(QProcess& process, const QString& program,
                                    const QStringList& arguments, const QString& input) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        problem =
            QStringLiteral("%1 is not installed (Debian package pulseaudio-utils)").arg(program);
        stop();
        return false;
    }
    process.setProcessEnvironment(environment());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(path, arguments);
    if (!process.waitForStarted(waitMilliseconds)) {
        problem = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        stop();
        return false;
    }
    return true;
}

void PrivatePulseAudio::stop() {
    // A process held by SIGSTOP does not act on a request to end, so without this endProcess()
    // would wait out its grace time and then kill the server.
    thaw();
    endProcess(recorder);
    endProcess(zeros);
    endProcess(server);
}

void PrivatePulseAudio::freeze() {
    // While the server is frozen pactl gets no answer, so playbackStreams() gives -1 once its wait
    // runs out.
    if (server.state() == QProcess::Running && ::kill(pid_t(server.processId()), SIGSTOP) == 0)
        frozen = true;
}

void PrivatePulseAudio::thaw() {
    if (frozen && server.state() == QProcess::Running)
        ::kill(pid_t(server.processId()), SIGCONT);
    // Cleared even if the server has died meanwhile, so that the flag does not pass to the next
    // one.
    frozen = false;
}

void PrivatePulseAudio::crash() {
    if (server.state() == QProcess::Running)
        ::kill(pid_t(server.processId()), SIGKILL);
    // QProcess learns of the death in this wait. After it the server counts as not running, and
    // stop() has only the clients left to end.
    server.waitForFinished(2000);
    frozen = false;
    stop();
}

int PrivatePulseAudio::playbackStreams() const {
    QProcess pactl;
    pactl.setProcessEnvironment(environment());
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    // A pactl that hangs, crashes or reports an error gives -1, which keeps a failure apart from a
    // count of 0.
    if (!pactl.waitForFinished(waitMilliseconds) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0)
        return -1;
    // One line a stream.
    return int(pactl.readAllStandardOutput().count('\n'));
}

std::vector<std::map<QString, QString>> PrivatePulseAudio::listed(const QString& kind) const {
    QProcess pactl;
    pactl.setProcessEnvironment(environment());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), kind});
    if (!pactl.waitForFinished(waitMilliseconds) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0)
        return {};
    // Each one begins with an unindented heading; its properties are indented lines of the
    // form: name = "value".
    std::vector<std::map<QString, QString>> items;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
        if (!line.isEmpty() && !line.front().isSpace()) {
            items.emplace_back();
            continue;
        }
        // Lines before the first heading, blank lines and fields without a quoted value are passed
        // over.
        const qsizetype equals = line.indexOf(QLatin1String(" = \""));
        if (items.empty() || equals < 0 || !line.endsWith('"'))
            continue;
        // The separator is four characters long and chopped(1) drops the closing quote, so the
        // line application.name = "demo" stores demo under application.name.
        items.back()[line.left(equals).trimmed()] = line.mid(equals + 4).chopped(1);
    }
    return items;
}

bool PrivatePulseAudio::startRecording() {
    // The byte counts in arrivals are totals from the start of recorded, so both are emptied
    // together.
    recorded.clear();
    arrivals.clear();
    if (!startClient(recorder, QStringLiteral("parec"),
                     {QStringLiteral("--device=") + sinkName() + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--channels=1"), rateArgument(),
                      QStringLiteral("--latency-msec=10")}))
        return false;
    const QDeadlineTimer deadline(waitMilliseconds);
    // onRecorded() fills recorded from within waitForReadyRead(), so the loop ends with the first
    // bytes. If parec exits early, the wait returns false.
    while (recorded.isEmpty()) {
        if (deadline.hasExpired() || !recorder.waitForReadyRead(int(deadline.remainingTime()))) {
            problem = QStringLiteral("parec delivered nothing from %1.monitor").arg(sinkName());
            return false;
        }
    }
    return true;
}

void PrivatePulseAudio::onRecorded() {
    recorded += recorder.readAllStandardOutput();
    // The clock is read after the bytes, so the time noted is never earlier than their arrival.
    arrivals.emplace_back(Recording::Clock::now(), recorded.size());
}

Recording PrivatePulseAudio::stopRecording() {
    endProcess(recorder);
    // Picks up output not yet taken when the recorder ended. If there is none, this adds a later
    // time with the same byte count, which cannot lower the minimum below.
    onRecorded();
    Recording recording;
    // Half a sample at the end is dropped: 8821 bytes give 4410 samples.
    recording.samples.resize(std::size_t(recorded.size() / 2));
    qFromLittleEndian<qint16>(recorded.constData(), qsizetype(recording.samples.size()),
                              recording.samples.data());
    // Sample n was played no later than the moment the bytes holding it arrived.
    recording.start = Recording::Clock::time_point::max();
    // Each arrival gives a bound for the start, and the smallest is the tightest because delay
    // only adds. If 44100 bytes (0.5 s) had come by 11.53 s and 88200 (1 s) by 12.05 s, the bounds
    // are 11.03 and 11.05, and 11.03 is kept.
    for (const auto& [time, bytes] : arrivals) {
        const auto played = std::chrono::duration_cast<Recording::Clock::duration>(
            std::chrono::duration<double>(double(bytes / 2) / Recording::sampleRate));
        recording.start = std::min(recording.start, time - played);
    }
    return recording;
}
