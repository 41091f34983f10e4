/*
 * Marks the wall clock and the CPU time used so far, and prints what passed between two marks.
 */
#include "probe_output.h"

#include <sys/resource.h>

#include <cstdio>

UsageMark usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto microseconds = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return {std::chrono::steady_clock::now(),
            microseconds(usage.ru_utime) + microseconds(usage.ru_stime)};
}

// CPU time may exceed wall time: two threads busy throughout one second add up to about two.
void printUsage(const UsageMark& from, const UsageMark& to) {
    std::printf(
        "usage %lld %lld\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(to.at - from.at).count()),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(to.cpu - from.cpu).count()));
}
