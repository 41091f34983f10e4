#pragma once

#include <QByteArray>

#include <vector>

constexpr int sampleRate = 44100;

// A canonical RIFF/WAVE file: a 16-byte PCM fmt chunk and one data chunk, 16-bit mono at
// sampleRate. Samples in [-1, 1] are rounded to the nearest step; anything beyond is clipped.
QByteArray wavFile(const std::vector<double>& samples);
