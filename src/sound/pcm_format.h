#pragma once

// How a cue's decoded samples are laid out, in the machine's byte order: all a sound output
// needs to be told to play them as they are.
struct PcmFormat {
    enum class Sample { UInt8, Int16, Int32, Float };

    Sample sample = Sample::Int16;
    int sampleRate = 0;
    int channels = 0;

    constexpr int bytesPerSample() const {
        return sample == Sample::UInt8 ? 1 : sample == Sample::Int16 ? 2 : 4;
    }
    constexpr int bytesPerFrame() const { return bytesPerSample() * channels; }
    // Whole frames only.
    constexpr long long bytesFor(int milliseconds) const {
        return static_cast<long long>(sampleRate) * milliseconds / 1000 * bytesPerFrame();
    }
};
