#include "process_ending.h"

#include <QProcess>

namespace {

// A killed process is gone as soon as the kernel has reaped it.
constexpr int reapMilliseconds = 5000;

} // namespace

void endProcess(QProcess& process, int graceMilliseconds) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMilliseconds))
        killProcess(process);
}

void killProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(reapMilliseconds);
}
