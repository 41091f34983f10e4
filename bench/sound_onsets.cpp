/*
 * Turns the cue plays found in a recording into start times and pairs each asked moment with one
 * of them. Both sides must be nanoseconds of the steady clock, or their differences mean nothing.
 */
#include "sound_onsets.h"

#include "cue_finder.h"
#include "private_pulse_audio.h"
#include "wav_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// A cue heard sooner than this before its moment belongs to an earlier one; later than this
// after it, it was never played for it.
constexpr double earliestMs = -5;
constexpr double latestMs = 200;

} // namespace

std::vector<qint16> recordedSamples(const QString& wavPath) {
    const WavFile file = WavFile::read(wavPath);
    if (!file.isValid() || file.format().sample != PcmFormat::Sample::Int16 ||
        file.format().channels != 1 || file.format().sampleRate != Recording::sampleRate)
        return {};
    // Two bytes make one sample, and the check above admits only that format.
    std::vector<qint16> samples(std::size_t(file.samples().size() / 2));
    std::memcpy(samples.data(), file.samples().constData(), samples.size() * 2);
    return samples;
}

Onsets onsetsOf(const MonitorTake& recording, const std::vector<std::vector<qint16>>& cues,
                const std::vector<qint64>& moments) {
    std::vector<qint64> starts;
    for (const CuePlay& play : findCues(recording.samples, cues))
        if (play.cue == 0)
            starts.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 recording.arrivalOf(play.start).time_since_epoch())
                                 .count());
    Onsets onsets;
    for (const qint64 moment : moments) {
        // The search needs starts in ascending order. A moment at 1000 ms accepts a start from 995
        // ms on, so a latency can be as low as -5.
        const auto first =
            std::lower_bound(starts.begin(), starts.end(), moment + qint64(earliestMs * 1e6));
        // Without a later start the latency becomes 201, just over the limit, and the moment
        // counts as missing; exactly 200 is still a latency.
        const double latency = first == starts.end() ? latestMs + 1 : double(*first - moment) / 1e6;
        if (latency > latestMs)
            ++onsets.missing;
        else
            onsets.latencies.push_back(latency);
    }
    return onsets;
}
