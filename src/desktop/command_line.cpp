#include "command_line.h"

#include "diagnostics.h"

#include <QLoggingCategory>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

Q_LOGGING_CATEGORY(commandLineLog, "korvelin.commandline", QtWarningMsg)

namespace {

// The options Qt 6.4 reads itself (QGuiApplication, QApplication and the xcb platform), with one
// dash or two. They are left in place for Qt to take; the program only has to know them, and
// which of them take the next argument as their value.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array qtOptions{
    QtOption{"-platform", true},
    QtOption{"-platformpluginpath", true},
    QtOption{"-platformtheme", true},
    QtOption{"-plugin", true},
    QtOption{"-qwindowgeometry", true},
    QtOption{"-qwindowicon", true},
    QtOption{"-qwindowtitle", true},
    QtOption{"-reverse", false},
    QtOption{"-session", true},
    QtOption{"-style", true},
    QtOption{"-stylesheet", true},
    QtOption{"-widgetcount", false},
    QtOption{"-display", true},
    QtOption{"-geometry", true},
    QtOption{"-title", true},
    QtOption{"-icon", true},
    QtOption{"-name", true},
    QtOption{"-visual", true},
    QtOption{"-nograb", false},
    QtOption{"-dograb", false},
};
// Qt also takes these with their value after an "=".
constexpr std::array qtJoinedOptions{std::string_view("-style="), std::string_view("-stylesheet="),
                                     std::string_view("-qmljsdebugger=")};

constexpr char usage[] =
    "Usage: korvelin [OPTION]...\n"
    "A memory game: repeat the sequence of flashes.\n"
    "\n"
    "  -h, --help                 print this help, then exit\n"
    "      --version              print the version, then exit\n"
    "      --                     end of the options\n"
    "\n"
    "Qt's options, with one dash or two:\n"
    "  -platform NAME[:OPTIONS]   the kind of display: xcb, wayland, offscreen...\n"
    "  -display NAME              the X display, such as :1\n"
    "  -qwindowgeometry GEOMETRY  the first window's place, as X11 writes it (-geometry)\n"
    "  -qwindowtitle TITLE        the first window's title (-title)\n"
    "  -qwindowicon FILE          the windows' icon (-icon)\n"
    "  -platformtheme NAME        the desktop theme to follow\n"
    "  -platformpluginpath DIR    where to look for platform plugins\n"
    "  -plugin NAME               an input plugin to load\n"
    "  -style NAME                the widget style, also -style=NAME\n"
    "  -stylesheet FILE           a style sheet, also -stylesheet=FILE\n"
    "  -reverse                   lay the windows out right to left\n"
    "  -session ID                the session to restore\n"
    "  -name NAME                 the X resource name\n"
    "  -visual ID                 the X visual to use\n"
    "  -nograb, -dograb           whether Qt may grab the X pointer and keyboard\n"
    "  -widgetcount               count the widgets left at exit\n"
    "  -qmljsdebugger=PORT        accepted for Qt, unused by the game\n";

// Prints the answer, or says on stderr why it could not be written (a full disk, a closed
// stdout): a script reading the answer must not take silence for it.
int answer(const char* text, const char* what) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    qCWarning(commandLineLog, "cannot write the %s to standard output: %s", what,
              std::strerror(errno));
    return 1;
}

// A mistake on the command line is the usual two lines and exit status 2.
int usageError() {
    writeErrorLine("Try 'korvelin --help'.\n");
    return 2;
}

// Qt takes its own options with one dash or two.
std::string_view withOneDash(std::string_view argument) {
    if (argument.starts_with("--"))
        argument.remove_prefix(1);
    return argument;
}

const QtOption* findQtOption(std::string_view argument) {
    const auto name = withOneDash(argument);
    for (const auto& option : qtOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool isJoinedQtOption(std::string_view argument) {
    const auto name = withOneDash(argument);
    for (const auto prefix : qtJoinedOptions)
        if (name.starts_with(prefix))
            return true;
    return false;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    const char* firstAnswer = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            qCWarning(commandLineLog, "unexpected argument '%s'", argv[i]);
            return usageError();
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--version" || argument == "--help" || argument == "-h") {
            if (!firstAnswer)
                firstAnswer = argv[i];
        } else if (const auto* option = findQtOption(argument)) {
            if (option->takesValue && ++i == argc) {
                qCWarning(commandLineLog, "option '%s' needs a value", argv[i - 1]);
                return usageError();
            }
        } else if (!isJoinedQtOption(argument)) {
            qCWarning(commandLineLog, "unknown option '%s'", argv[i]);
            return usageError();
        }
    }
    if (!firstAnswer)
        return std::nullopt;
    if (std::strcmp(firstAnswer, "--version") == 0) {
        char version[32];
        std::snprintf(version, sizeof version, "korvelin %d.%d\n", KORVELIN_VERSION_MAJOR,
                      KORVELIN_VERSION_MINOR);
        return answer(version, "version");
    }
    return answer(usage, "help");
}
