#include "system_timer.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// A timerfd, read through the event loop's socket notifier. steady_clock is CLOCK_MONOTONIC, so
// its moments can be handed to the kernel as they are.
class KernelTimer : public SystemTimer {
public:
    KernelTimer(int descriptor, std::function<void()> onWake)
        : descriptor(descriptor), notifier(descriptor, QSocketNotifier::Read) {
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier,
                         [this, onWake = std::move(onWake)] {
                             if (takeExpiry())
                                 onWake();
                         });
    }

    ~KernelTimer() override {
        notifier.setEnabled(false);
        close(descriptor);
    }

    KernelTimer(const KernelTimer&) = delete;
    KernelTimer& operator=(const KernelTimer&) = delete;

    // The kernel's timer keeps to every moment alike.
    void wakeAt(Clock::time_point moment, bool) override { set(moment.time_since_epoch()); }

    void cancel() override { set(Clock::duration::zero()); }

private:
    // A zero moment disarms it. Setting it again discards an expiry not yet read, so a replaced
    // or cancelled moment never wakes anyone.
    void set(Clock::duration sinceEpoch) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
        itimerspec setting{};
        setting.it_value.tv_sec = seconds.count();
        setting.it_value.tv_nsec =
            std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
        timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
    }

    // False if there was nothing to read: the moment was replaced or cancelled after it came.
    bool takeExpiry() {
        std::uint64_t expiries = 0;
        return read(descriptor, &expiries, sizeof expiries) == sizeof expiries;
    }

    int descriptor;
    QSocketNotifier notifier;
};

} // namespace

std::unique_ptr<SystemTimer> openSystemTimer(std::function<void()> onWake) {
    const int descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::make_unique<KernelTimer>(descriptor, std::move(onWake));
}
