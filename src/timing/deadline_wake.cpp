#include "deadline_wake.h"

#include <QSocketNotifier>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace {

using Clock = DeadlineWake::Clock;

#ifdef Q_OS_LINUX
// steady_clock is CLOCK_MONOTONIC, so its moments can be handed to the kernel as they are.
int openKernelTimer() {
    return timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
}

// A zero moment disarms it. Setting it again discards an expiry not yet read, so a replaced
// or cancelled moment never wakes anyone.
void setKernelTimer(int descriptor, Clock::duration sinceEpoch) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    itimerspec setting{};
    setting.it_value.tv_sec = seconds.count();
    setting.it_value.tv_nsec =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
    timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
}

// False if there was nothing to read: the moment was replaced or cancelled after it came.
bool takeKernelExpiry(int descriptor) {
    std::uint64_t expiries = 0;
    return read(descriptor, &expiries, sizeof expiries) == sizeof expiries;
}

void closeKernelTimer(int descriptor) {
    close(descriptor);
}
#else
int openKernelTimer() {
    return -1;
}
void setKernelTimer(int, Clock::duration) {}
bool takeKernelExpiry(int) {
    return false;
}
void closeKernelTimer(int) {}
#endif

} // namespace

DeadlineWake::DeadlineWake(std::function<void()> onWake)
    : onWake(std::move(onWake)), descriptor(openKernelTimer()) {
    fallback.setTimerType(Qt::PreciseTimer);
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, &fallback, [this] { this->onWake(); });
    if (descriptor >= 0) {
        notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
            if (takeKernelExpiry(descriptor))
                this->onWake();
        });
    }
}

DeadlineWake::~DeadlineWake() {
    notifier.reset();
    if (descriptor >= 0)
        closeKernelTimer(descriptor);
}

void DeadlineWake::wakeAt(Clock::time_point moment) {
    if (descriptor >= 0) {
        setKernelTimer(descriptor, moment.time_since_epoch());
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
    fallback.start(std::max(0, int(wait.count())));
}

void DeadlineWake::cancel() {
    if (descriptor >= 0)
        setKernelTimer(descriptor, Clock::duration::zero());
    else
        fallback.stop();
}
