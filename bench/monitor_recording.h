#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

class PrivatePulseAudio;

// What the private server's sink mixed, read from its monitor, with the moment each piece of it
// arrived. The server sends a sample to the monitor as it mixes it, so the arrival of the piece
// that holds a sample is a close upper bound on when the sample reached the server, whatever
// the sink's own clock says.
struct MonitorTake {
    using Clock = std::chrono::steady_clock;

    std::vector<qint16> samples;
    // For each piece: when it arrived, and how many samples had come with it and before it.
    std::vector<std::pair<Clock::time_point, std::size_t>> pieces;

    Clock::time_point arrivalOf(std::size_t sample) const;
};

class MonitorRecording {
public:
    // Starts recording and returns once samples flow; false, with error(), if they do not.
    bool start(const PrivatePulseAudio& server);
    MonitorTake stop();
    QString error() const { return problem; }

private:
    void onRead();

    QProcess recorder;
    QByteArray bytes;
    std::vector<std::pair<MonitorTake::Clock::time_point, std::size_t>> pieces;
    QString problem;
};
