#include "diagnostics.h"

#include <cerrno>
#include <mutex>

#include <poll.h>
#include <unistd.h>

void writeErrorLine(std::string_view line) {
    // One writer at a time, so that no line of ours finds the room another has just taken; each
    // holds the lock only for calls that do not wait.
    static std::mutex writing;
    const std::lock_guard lock(writing);
    while (!line.empty()) {
        // A stderr that is a full pipe, or a terminal held by flow control, would stop the
        // thread that says something, and one nobody reads any more would end the program: the
        // line is dropped instead.
        pollfd stream{STDERR_FILENO, POLLOUT, 0};
        if (poll(&stream, 1, 0) != 1 || stream.revents != POLLOUT)
            return;
        const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        line.remove_prefix(std::size_t(written));
    }
}
