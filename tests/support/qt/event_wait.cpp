/*
 * Runs a local event loop in short slices and tests the condition between them. The condition
 * comes before the deadline, so one that already holds succeeds even with no time left.
 */
#include "event_wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace eventWait {

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool until(const std::function<bool()>& done, int milliseconds, int pollMilliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        runFor(pollMilliseconds);
    }
    return true;
}

} // namespace eventWait
