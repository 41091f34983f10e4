#include "handler_moment.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Events are handled on the one thread of the game, the application's, so the innermost moment
// needs no lock.
const HandlerMoment* innermost = nullptr;

bool onGameThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

HandlerMoment::HandlerMoment(Clock::time_point moment) : moment(moment), outer(innermost) {
    Q_ASSERT_X(onGameThread(), "HandlerMoment", "events are handled on the application's thread");
    innermost = this;
}

HandlerMoment::~HandlerMoment() {
    Q_ASSERT(innermost == this);
    innermost = outer;
}

std::optional<HandlerMoment::Clock::time_point> HandlerMoment::current() {
    Q_ASSERT_X(onGameThread(), "HandlerMoment", "events are handled on the application's thread");
    if (!innermost)
        return std::nullopt;
    return innermost->moment;
}
