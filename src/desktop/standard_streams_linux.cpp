#include "standard_streams.h"

#include <cerrno>
#include <initializer_list>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

void reopenClosedStandardStreams() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Every lower number is open by now, so open() gives this one.
        const int mode = stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        if (open("/dev/null", mode) == -1)
            return;
    }
}

void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}
