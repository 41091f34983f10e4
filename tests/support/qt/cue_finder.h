#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// One stretch of a recording explained as a cue played from its first sample.
struct CuePlay {
    // Index into the cues looked for, or -1 for sound that no cue explains.
    int cue;
    std::size_t start;
    // How many samples went on following the cue: its whole length, or less if it was cut.
    std::size_t length;
};

// Splits a recording into silence and cue plays. At each sound it takes the cue that, started
// there, matches the recording longest, sample by sample within the tolerance; the play ends
// where the match ends, so a cue cut short, or mixed with anything, ends early. Sound that no
// cue explains becomes a play of cue -1 up to the next silence.
std::vector<CuePlay> findCues(const std::vector<qint16>& recording,
                              const std::vector<std::vector<qint16>>& cues, int tolerance = 64);
