#pragma once

#include <vector>

// The game's two cues as samples in [-1, 1] at sampleRate.

// The tone of every flash and accepted click: short enough to end well before the next flash
// at the fastest pace.
std::vector<double> buzz();

// The failure sound: a soft burst of filtered noise over a low thump.
std::vector<double> puff();
