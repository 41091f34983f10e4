#pragma once

#include <QtGlobal>

#include <map>

// What the kernel counts for a running process, read from /proc: time on the CPU and times it
// went to sleep, thread by thread, and its peak resident memory.
struct ProcessUsage {
    struct Thread {
        qint64 cpuNanoseconds = 0;
        qint64 sleeps = 0;
    };
    std::map<qint64, Thread> threads;
    qint64 peakKilobytes = 0;

    static ProcessUsage of(qint64 pid);

    // From an earlier reading to this one; threads started in between count from zero.
    qint64 cpuNanosecondsSince(const ProcessUsage& earlier) const;
    qint64 wakeUpsSince(const ProcessUsage& earlier) const;
};
