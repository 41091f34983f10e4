#pragma once

#include "sound_onsets.h"

#include <QString>

#include <vector>

class MonitorRecording;
class PrivatePulseAudio;

// Each sound probe plays the buzz this many times, this far apart: the flash interval at speed
// 20, the quickest the game asks for it.
constexpr int soundPlays = 60;
constexpr int soundIntervalMs = 105;

// One way of starting a sound (the game's SoundPlayer, or a Qt class beside it) run in a probe
// of its own on the private sound server: what each call cost, and when each play reached the
// server.
struct SoundCallRun {
    QString name;
    Onsets onsets;
    std::vector<double> callMicroseconds;
    // Empty when the probe ran and was recorded.
    QString problem;

    bool isGamePlayer() const { return name == QLatin1String("SoundPlayer"); }
};

// kind is the probe's name for the way: player, effect or sink.
SoundCallRun runSoundCalls(const QString& kind, const QString& name, PrivatePulseAudio& server,
                           MonitorRecording& recorder,
                           const std::vector<std::vector<qint16>>& cues);
