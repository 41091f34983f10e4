/*
 * Walks the recording from left to right, skipping quiet samples. Each louder one is tried against
 * every cue, at every start from 32 samples back up to the sound itself, and the longest match
 * becomes a play. The walk then goes on from the end of that play.
 */
#include "cue_finder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A cue may begin with samples too quiet to tell from silence.
constexpr std::size_t lead = 32;
// Shorter agreement than this (2 ms) is chance, not a cue.
constexpr std::size_t minimumMatch = 88;
// Sound no cue explains runs until this much silence (1 ms).
constexpr std::size_t silenceRun = 44;
constexpr int silenceLevel = 8;

bool silent(qint16 sample) {
    return std::abs(int(sample)) <= silenceLevel;
}

std::size_t matchLength(const std::vector<qint16>& recording, std::size_t at,
                        const std::vector<qint16>& cue, int tolerance) {
    std::size_t length = 0;
    while (at + length < recording.size() && length < cue.size() &&
           std::abs(int(recording[at + length]) - int(cue[length])) <= tolerance)
        ++length;
    return length;
}

} // namespace

std::vector<CuePlay> findCues(const std::vector<qint16>& recording,
                              const std::vector<std::vector<qint16>>& cues, int tolerance) {
    std::vector<CuePlay> plays;
    std::size_t at = 0;
    while (at < recording.size()) {
        if (silent(recording[at])) {
            ++at;
            continue;
        }
        CuePlay best{-1, at, 0};
        for (std::size_t start = at - std::min(at, lead); start <= at; ++start) {
            for (std::size_t cue = 0; cue < cues.size(); ++cue) {
                const std::size_t length = matchLength(recording, start, cues[cue], tolerance);
                // The match must reach more than 88 samples past the audible one, so the quiet
                // lead does not count: with at 1000 and start 980, a length of 108 fails and 109
                // passes. Of equal lengths the earliest start wins, then the lowest index.
                if (start + length > at + minimumMatch && length > best.length)
                    best = {int(cue), start, length};
            }
        }
        if (best.cue < 0) {
            std::size_t end = at, quiet = 0;
            while (end < recording.size() && quiet < silenceRun) {
                quiet = silent(recording[end]) ? quiet + 1 : 0;
                ++end;
            }
            // The silence that ended the stretch is counted in its length.
            best.length = end - at;
        }
        plays.push_back(best);
        at = best.start + best.length;
    }
    return plays;
}
