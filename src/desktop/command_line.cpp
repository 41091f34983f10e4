#include "command_line.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(commandLineLog, "korvelin.commandline", QtWarningMsg)

namespace {

// Prints the answer, or says on stderr why it could not be written (a full disk, a closed
// stdout): a script reading the answer must not take silence for it.
int answer(const char* text, const char* what) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    qCWarning(commandLineLog, "cannot write the %s to standard output: %s", what,
              std::strerror(errno));
    return 1;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            char version[32];
            std::snprintf(version, sizeof version, "korvelin %d.%d\n", KORVELIN_VERSION_MAJOR,
                          KORVELIN_VERSION_MINOR);
            return answer(version, "version");
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return answer("Usage: korvelin [--version] [--help]\n"
                          "A memory game: repeat the sequence of flashes.\n",
                          "help");
    }
    return std::nullopt;
}
