#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

// What a null sink played, as its monitor delivered it: 16-bit mono at 44.1 kHz.
struct Recording {
    static constexpr int sampleRate = 44100;
    using Clock = std::chrono::steady_clock;

    std::vector<qint16> samples;
    // When samples[0] was played, on the steady clock. It is a late bound taken from the times
    // the samples arrived, so moments read from it are late by at most the delivery delay.
    Clock::time_point start;

    Clock::time_point timeOf(std::size_t sample) const;
    bool writeWav(const QString& path) const;
};

// A PulseAudio server of its own, in a fresh runtime directory, with one null sink and nothing
// else. Clients are sent to it through their environment; the machine's own sound server, if
// any, is never touched. Everything it started ends with it.
class PrivatePulseAudio {
public:
    PrivatePulseAudio();
    ~PrivatePulseAudio();
    PrivatePulseAudio(const PrivatePulseAudio&) = delete;
    PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

    // Starts the server and a stream of zeros into its sink, which keeps the sink running so
    // that silences survive into a recording. False, with error(), if it cannot. After stop()
    // or crash() it starts a fresh server at the same address.
    bool start();
    void stop();
    // The server stops dead (SIGSTOP) with its connections open, and goes on (SIGCONT).
    void freeze();
    void thaw();
    // The server dies at once (SIGKILL), its clients' connections broken.
    void crash();
    QString error() const { return problem; }
    QString sinkName() const { return QStringLiteral("korvelin"); }

    // The environment that sends a client to this server and to no other.
    QProcessEnvironment environment() const;
    // The same for this process: call it before a sound player is loaded.
    void useInThisProcess() const;

    // How many streams play into the sink, the fixture's stream of zeros among them; -1 if the
    // server does not say.
    int playbackStreams() const;
    // The properties of each client or playback stream ("clients", "sink-inputs") as
    // `pactl list` shows them; empty if the server does not say.
    std::vector<std::map<QString, QString>> listed(const QString& kind) const;

    // Records the sink's monitor; returns once samples flow. Needs the event loop to run.
    bool startRecording();
    Recording stopRecording();

private:
    std::vector<std::pair<QString, QString>> clientVariables() const;
    bool startClient(QProcess& process, const QString& program, const QStringList& arguments,
                     const QString& input = {});
    void onRecorded();

    QTemporaryDir directory;
    QProcess server;
    QProcess zeros;
    QProcess recorder;
    QByteArray recorded;
    // Arrival time of each piece of the recording, and how many bytes had come by then.
    std::vector<std::pair<Recording::Clock::time_point, qsizetype>> arrivals;
    QString problem;
    bool frozen = false;
};
