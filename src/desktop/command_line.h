#pragma once

#include <optional>

// Reads the command line before there is a window or a display. Answers --version and --help,
// and stops a mistake (an unknown option, an argument where the game takes none) with two lines
// on stderr and status 2. Returns the exit code when the program should stop there; Qt's own
// options are left in place for the QApplication to take.
std::optional<int> answerCommandLine(int argc, char** argv);

// False, with one line on stderr, when there is plainly no display to show the window on: none
// in the environment and none named by Qt's own options (-platform, -display).
bool displayAvailable(int argc, char** argv);
