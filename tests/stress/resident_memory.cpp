/*
 * Scans the process's status text line by line for its resident size.
 */
#include "resident_memory.h"

#include <fstream>
#include <sstream>
#include <string>

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmRSS:"))
            continue;
        // Skips the six characters of the label; >> passes the padding and stops before the unit,
        // so "VmRSS:  5120 kB" gives 5120.
        std::istringstream fields(line.substr(6));
        long kilobytes = -1;
        fields >> kilobytes;
        return kilobytes;
    }
    return -1;
}
