/*
 * Turns the event loop one waiting pass at a time until a condition holds or time runs out;
 * runEventsFor() gives it a condition that never holds.
 */
#include "event_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

bool runEventsUntil(const std::function<bool()>& done, int milliseconds,
                    const std::function<void()>& afterPass) {
    if (done())
        return true;
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    // Wakes the last pass at the deadline when nothing else happens before it.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // processEvents() leaves objects given to deleteLater() waiting, so without this a done()
        // that waits for a window's deletion could time out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (afterPass)
            afterPass();
        if (done())
            return true;
    }
    return done();
}

void runEventsFor(int milliseconds, const std::function<void()>& afterPass) {
    runEventsUntil([] { return false; }, milliseconds, afterPass);
}
