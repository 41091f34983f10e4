#pragma once

#include <chrono>

class ScreenWatch;

// Polls the private screen until the game's window (or the bare one, which copies it), centred
// on it, shows its four squares in their colours before the game starts, or until they are gone;
// false if that does not come in time. when, if given, is the moment it came.
bool waitForSquares(const ScreenWatch& screen, bool shown, int milliseconds,
                    std::chrono::steady_clock::time_point* when = nullptr);
