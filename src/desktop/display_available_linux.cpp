#include "command_line.h"

#include "display_log.h"

#include <cstdlib>
#include <cstring>

namespace {

// Qt takes its own options with one dash or two.
bool isQtOption(const char* argument, const char* name) {
    if (std::strncmp(argument, "--", 2) == 0)
        ++argument;
    return std::strcmp(argument, name) == 0;
}

} // namespace

bool displayAvailable(int argc, char** argv) {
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
}
