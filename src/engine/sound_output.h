#pragma once

#include <string>

// The game's two sound operations. playSound must return at once: the timers alone set the
// pace, whatever the length of the sound.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void setSoundFile(const std::string& path) = 0;
    virtual void playSound() = 0;
};
