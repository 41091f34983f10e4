#pragma once

#include <chrono>

// The probes' own use of the machine, read from the kernel's accounting of the process.
struct UsageMark {
    std::chrono::steady_clock::time_point at;
    // User and system time of every thread, those that have ended included.
    std::chrono::microseconds cpu;
};

UsageMark usageNow();
// Prints "usage <wall ns> <cpu ns>" for the stretch between the marks.
void printUsage(const UsageMark& from, const UsageMark& to);
