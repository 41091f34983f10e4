/*
 * Remembers the sound file last set and logs each play with its time, without making a sound.
 */
#pragma once

#include "sound_output.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RecordingSound : public SoundOutput {
public:
    struct Play {
        std::int64_t time;
        std::string file;
    };

    explicit RecordingSound(std::function<std::int64_t()> clock) : clock(std::move(clock)) {}

    void setSoundFile(const std::string& path) override { file = path; }
    /* The file name is copied, so a later setSoundFile leaves earlier entries unchanged. */
    void playSound() override { plays.push_back({clock(), file}); }

    std::string file;
    std::vector<Play> plays;

private:
    std::function<std::int64_t()> clock;
};
