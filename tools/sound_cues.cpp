#include "sound_cues.h"

#include "split_mix.h"
#include "wav_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

std::vector<double> silence(double seconds) {
    return std::vector<double>(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
}

double timeOf(std::size_t index) {
    return static_cast<double>(index) / sampleRate;
}

// Rises from 0 to 1 along half a cosine: a fade with no corner, so no click.
double raisedCosine(double progress) {
    return 0.5 - 0.5 * std::cos(pi * std::clamp(progress, 0.0, 1.0));
}

// Full loudness between a fade in at the start and a fade out at the end.
double fades(double time, double length, double fadeIn, double fadeOut) {
    return raisedCosine(time / fadeIn) * raisedCosine((length - time) / fadeOut);
}

// The factor of a one-pole low-pass step at this cutoff.
double lowPassFactor(double cutoff) {
    return 1.0 - std::exp(-2.0 * pi * cutoff / sampleRate);
}

// Glides exponentially from one value to another as progress goes from 0 to 1.
double glide(double from, double to, double progress) {
    return from * std::pow(to / from, progress);
}

void scaleToPeak(std::vector<double>& samples, double peak) {
    double loudest = 0.0;
    for (const double sample : samples)
        loudest = std::max(loudest, std::abs(sample));
    for (double& sample : samples)
        sample *= peak / loudest;
}

} // namespace

std::vector<double> buzz() {
    constexpr double length = 0.090;
    constexpr double fundamental = 261.63; // middle C
    // A reedy tone: the overtones give the buzz, the fundamental still leads.
    constexpr std::array harmonics{1.0, 0.55, 0.45, 0.28, 0.2, 0.12, 0.07};

    std::vector<double> samples = silence(length);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double time = timeOf(i);
        double tone = 0.0;
        for (std::size_t h = 0; h < harmonics.size(); ++h)
            tone += harmonics[h] * std::sin(2.0 * pi * fundamental * double(h + 1) * time);
        const double sag = 1.0 - 0.35 * time / length;
        samples[i] = tone * sag * fades(time, length, 0.004, 0.030);
    }
    scaleToPeak(samples, 0.5);
    return samples;
}

std::vector<double> puff() {
    constexpr double length = 0.300;
    SplitMix noise(0x70ff);
    double stage1 = 0.0;
    double stage2 = 0.0;
    double rumble = 0.0;
    double thumpPhase = 0.0;

    std::vector<double> samples = silence(length);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double time = timeOf(i);
        const double progress = time / length;

        // Breath: white noise through two low-pass stages whose cutoff falls as it dies away,
        // less the rumble below hearing that filtered noise drifts into.
        const double factor = lowPassFactor(glide(2200.0, 220.0, progress));
        stage1 += factor * (noise.between(-1.0, 1.0) - stage1);
        stage2 += factor * (stage1 - stage2);
        rumble += lowPassFactor(60.0) * (stage2 - rumble);
        const double breath =
            (stage2 - rumble) * std::exp(-time / 0.090) * fades(time, length, 0.012, 0.060);

        // Thump: a low sine dropping in pitch, gone within a tenth of a second.
        thumpPhase += 2.0 * pi * glide(130.0, 45.0, progress) / sampleRate;
        const double thump =
            std::sin(thumpPhase) * std::exp(-time / 0.040) * fades(time, length, 0.004, 0.060);

        samples[i] = 2.5 * breath + 0.6 * thump;
    }
    scaleToPeak(samples, 0.55);
    return samples;
}
