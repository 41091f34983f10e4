#pragma once

#include <optional>

// Answers --version and --help without a window or a display. Returns the exit code when the
// program should stop there; any other argument is left to Qt or ignored.
std::optional<int> answerCommandLine(int argc, char** argv);

// False, with one line on stderr, when there is plainly no display to show the window on: none
// in the environment and none named by Qt's own options (-platform, -display).
bool displayAvailable(int argc, char** argv);
