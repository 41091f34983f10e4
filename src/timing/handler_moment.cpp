#include "handler_moment.h"

namespace {

// Events are handled on the one thread of the game.
const HandlerMoment* innermost = nullptr;

} // namespace

HandlerMoment::HandlerMoment(Clock::time_point moment) : moment(moment), outer(innermost) {
    innermost = this;
}

HandlerMoment::~HandlerMoment() {
    innermost = outer;
}

std::optional<HandlerMoment::Clock::time_point> HandlerMoment::current() {
    if (!innermost)
        return std::nullopt;
    return innermost->moment;
}
