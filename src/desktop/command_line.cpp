#include "command_line.h"

#include "display_log.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Qt takes its own options with one dash or two.
bool isQtOption(const char* argument, const char* name) {
    if (std::strncmp(argument, "--", 2) == 0)
        ++argument;
    return std::strcmp(argument, name) == 0;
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

bool displayAvailable(int argc, char** argv) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    // A platform or an X display named on the command line is Qt's to try.
    for (int i = 1; i < argc - 1; ++i)
        if (isQtOption(argv[i], "-platform") || isQtOption(argv[i], "-display"))
            return true;
    qCWarning(displayLog, "no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY "
                          "is set); start it from a desktop session");
    return false;
#endif
}
