// Measures how late a chain of deadlines wakes the event loop: each moment is set a fixed step
// after the one before (not after the wake), as the game's timer schedule sets them, so a wake
// that comes late shows as late and is not made up for. "wake" runs the chain on the deadline
// wake, "qtimer" on a precise single-shot QTimer started for the whole milliseconds left, as
// the deadline wake's fallback does. Prints the lateness in microseconds: the earliest (below
// zero for a wake before its moment), mean, median, 90th and 99th percentile, and the worst; with
// "each" after the kind, first every deadline's lateness, one a line, for the bench to pool several
// chains.
#include "deadline_wake.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto step = std::chrono::milliseconds(50);
constexpr int count = 120;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool qtimer = argc > 1 && std::strcmp(argv[1], "qtimer") == 0;
    const bool each = argc > 2 && std::strcmp(argv[2], "each") == 0;
    std::vector<double> late;
    Clock::time_point moment = Clock::now() + step;

    std::function<void()> arm;
    std::function<void()> woken = [&] {
        late.push_back(std::chrono::duration<double, std::micro>(Clock::now() - moment).count());
        if (int(late.size()) == count) {
            QCoreApplication::quit();
            return;
        }
        moment += step;
        arm();
    };
    DeadlineWake wake(woken);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, woken);
    arm = [&] {
        if (!qtimer) {
            wake.wakeAt(moment, true);
            return;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
        timer.start(std::max(0, int(wait.count())));
    };
    arm();
    QCoreApplication::exec();

    if (each)
        for (const double lateness : late)
            std::printf("late %.0f\n", lateness);
    std::sort(late.begin(), late.end());
    const auto at = [&](double share) { return late[std::size_t(share * (late.size() - 1))]; };
    std::printf("%s: earliest %.0f us, mean %.0f, median %.0f, p90 %.0f, p99 %.0f, worst %.0f (%d "
                "deadlines, %lld ms apart)\n",
                qtimer ? "qtimer" : "wake", late.front(),
                std::accumulate(late.begin(), late.end(), 0.0) / double(late.size()), at(0.5),
                at(0.9), at(0.99), late.back(), count, static_cast<long long>(step.count()));
    return 0;
}
