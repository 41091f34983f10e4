#pragma once

#include "sound_onsets.h"
#include "timeline.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class MonitorRecording;
class PrivatePulseAudio;

// How many levels each playthrough plays perfectly.
constexpr int playedLevels = 20;

// One speed played through on the game's real window and timers, and beside it on the bare
// precise timers, with the sound server recorded meanwhile and the files the game opened. Timing
// fidelity, response, files opened in play, the flashes' buzz and the cost of play are read
// from it.
struct SpeedRun {
    QString speed;
    Timeline game;
    Timeline bare;
    // None without a sound server to record.
    std::optional<Onsets> sound;
    // -1 if the open log could not be read.
    int opensDuringPlay = -1;
    QStringList openedDuringPlay;
};

// With no sound server, the playthroughs run silent and no onsets are found.
SpeedRun playThrough(const QString& speed, const QProcessEnvironment& environment,
                     PrivatePulseAudio* server, MonitorRecording& recorder,
                     const std::vector<std::vector<qint16>>& cues);
