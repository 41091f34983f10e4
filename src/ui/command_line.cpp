/*
 * Answers the informational options and checks for a display with C library calls alone, so
 * neither step needs a QApplication.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The first recognised option wins: "--help --version" prints only the usage. Unknown arguments
// are passed over, and nullopt means none was answered.
std::optional<int> answerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("korvelin %d.%d\n", KORVELIN_VERSION_MAJOR, KORVELIN_VERSION_MINOR);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: korvelin [--version] [--help]\n"
                        "A memory game: repeat the sequence of flashes.\n");
            return 0;
        }
    }
    return std::nullopt;
}

bool displayAvailable(int argc, char** argv) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    // A variable set to an empty string counts as unset.
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    // Qt also takes its platform from this argument, so it stands in for the variables.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    std::fprintf(stderr, "korvelin: no display to show the game on (neither DISPLAY nor "
                         "WAYLAND_DISPLAY is set); start it from a desktop session\n");
    return false;
#endif
}
