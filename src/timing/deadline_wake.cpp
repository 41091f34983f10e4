/*
 * Sends each wake or cancel to the system's timer if one opened at construction, otherwise to a
 * single-shot QTimer; both call the same onWake.
 */
#include "deadline_wake.h"

#include <algorithm>

DeadlineWake::DeadlineWake(std::function<void()> onWake) : onWake(std::move(onWake)) {
    systemTimer = openSystemTimer([this] { this->onWake(); });
    fallback.setTimerType(Qt::PreciseTimer);
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, &fallback, [this] { this->onWake(); });
}

DeadlineWake::~DeadlineWake() = default;

void DeadlineWake::wakeAt(Clock::time_point moment, bool exact) {
    if (systemTimer) {
        systemTimer->wakeAt(moment, exact);
        return;
    }
    // Rounding down would wake early, so 2.3 ms left waits 3; a moment 5 ms past gives -5, raised
    // to 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
    fallback.start(std::max(0, int(wait.count())));
}

void DeadlineWake::cancel() {
    if (systemTimer)
        systemTimer->cancel();
    else
        fallback.stop();
}
