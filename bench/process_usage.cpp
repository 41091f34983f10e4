/*
 * Reads a process's counters from /proc into a snapshot; two snapshots of the same process then
 * give the CPU time and sleeps between them, matched by thread id.
 */
#include "process_usage.h"

#include <QDir>
#include <QFile>

namespace {

// A thread may end between the listing and the reading; its file then gives empty bytes, which
// count as 0.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "name:" in a /proc status file.
qint64 statusField(const QByteArray& status, const QByteArray& name) {
    // The colon keeps a longer name with the same beginning from matching. "VmHWM:   51200 kB" is
    // cut and trimmed to "51200 kB", and its first word gives 51200.
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').front().toLongLong();
    return 0;
}

} // namespace

ProcessUsage ProcessUsage::of(qint64 pid) {
    ProcessUsage usage;
    const QString root = QStringLiteral("/proc/%1").arg(pid);
    usage.peakKilobytes = statusField(readAll(root + QStringLiteral("/status")), "VmHWM");
    const QStringList tasks =
        QDir(root + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QString dir = root + QStringLiteral("/task/") + task;
        Thread thread;
        // The first figure of schedstat is the time run, in nanoseconds.
        thread.cpuNanoseconds =
            readAll(dir + QStringLiteral("/schedstat")).split(' ').front().toLongLong();
        thread.sleeps =
            statusField(readAll(dir + QStringLiteral("/status")), "voluntary_ctxt_switches");
        usage.threads[task.toLongLong()] = thread;
    }
    return usage;
}

qint64 ProcessUsage::cpuNanosecondsSince(const ProcessUsage& earlier) const {
    qint64 total = 0;
    // Goes by the threads of the later reading, so one that ended in between adds nothing. A
    // thread at 5,000,000 ns before and 8,000,000 now adds 3,000,000.
    for (const auto& [id, thread] : threads) {
        const auto before = earlier.threads.find(id);
        total += thread.cpuNanoseconds -
                 (before == earlier.threads.end() ? 0 : before->second.cpuNanoseconds);
    }
    return total;
}

qint64 ProcessUsage::wakeUpsSince(const ProcessUsage& earlier) const {
    qint64 total = 0;
    for (const auto& [id, thread] : threads) {
        const auto before = earlier.threads.find(id);
        total += thread.sleeps - (before == earlier.threads.end() ? 0 : before->second.sleeps);
    }
    return total;
}
