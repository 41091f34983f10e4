#pragma once

#include <functional>

// Runs the event loop until done() holds or the time is up, calling afterPass after every pass.
// Each pass waits for the next event and no longer, so the caller sees every change the moment
// a timer or an input makes it, where QTest::qWaitFor would look only every 10 ms. True if
// done() held.
bool runEventsUntil(const std::function<bool()>& done, int milliseconds,
                    const std::function<void()>& afterPass = {});

// Lets the event loop run for the given time, calling afterPass after every pass.
void runEventsFor(int milliseconds, const std::function<void()>& afterPass = {});
