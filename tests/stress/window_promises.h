#pragma once

#include <string>
#include <vector>

class Form1;

// The game's promises read off the real window rather than a fake board: its squares' colours
// and lit states, its status and rating labels, the timers' intervals, the counters and the
// pointer's shape. Each broken one is returned as one line; none once the window has closed.
std::vector<std::string> windowBrokenPromises(const Form1& window);
