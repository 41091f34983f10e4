#pragma once

#include <functional>

// Waiting in a test while the event loop runs, so that timers, sockets and the sound player's
// replies are handled meanwhile.
namespace eventWait {

void runFor(int milliseconds);
// Runs the loop until done() holds, looking every pollMilliseconds; false if it does not
// within the limit.
bool until(const std::function<bool()>& done, int milliseconds, int pollMilliseconds = 20);

} // namespace eventWait
