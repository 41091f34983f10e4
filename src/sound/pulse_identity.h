#pragma once

// How the sound server and its mixer show the game: as the desktop entry names the program
// (its name, its file name and its Icon=), under the game's role. Not "event": that would put
// the game under the desktop's system-sounds slider.
namespace pulseIdentity {

inline constexpr const char* applicationName = "Korvelin";
inline constexpr const char* applicationId = "example.korvelin.Korvelin";
inline constexpr const char* iconName = "example.korvelin.Korvelin";
inline constexpr const char* mediaRole = "game";

} // namespace pulseIdentity
