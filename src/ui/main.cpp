#include "app_icon.h"
#include "command_line.h"
#include "diagnostics.h"
#include "display_settings.h"
#include "display_watch.h"
#include "font_warm_up.h"
#include "fonts.h"
#include "form1.h"
#include "qt_timer_factory.h"
#include "random_source.h"
#include "screen_reader_bus.h"
#include "screen_reader_watch.h"
#include "session_bus.h"
#include "sound_player.h"
#include "standard_streams.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    reopenClosedStandardStreams();
    ignoreBrokenPipes();
    installDiagnostics();
    if (const auto exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    if (!displayAvailable(argc, argv) || !displaySettingsUsable())
        return 1;
    preventSessionBusAutolaunch();
    hideSilentScreenReaderBuses();

    DisplayWatch displayWatch(argc, argv);
    FontWarmUp fontWarmUp;
    QApplication app(argc, argv);
    displayWatch.started();
    // Its thread fills Qt's font database, which must not outlive the QApplication: it is joined
    // before anything can end the program.
    fontWarmUp.finish();
    if (!screenDepthUsable())
        return 1;
    ScreenReaderWatch screenReaderWatch;
    QApplication::setWindowIcon(appIcon());
    // Lets the desktop match the window to its menu entry and icon: on X11 by the window class
    // ("korvelin", "Korvelin"), which the entry's StartupWMClass repeats, on Wayland by the app
    // id, the entry's own name.
    QCoreApplication::setApplicationName(QStringLiteral("Korvelin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.korvelin.Korvelin"));
    // Every window sets this font on itself; as the program's own, it is also what a text box
    // lays out its first, empty, text in, before its window's font reaches it. Left at the
    // desktop's, that would load a face nothing shows, and have fontconfig rank every installed
    // font as its stand-ins.
    QApplication::setFont(windowFont());

    // The parts of the game meet here. The window seeds the random source, and loads the sounds,
    // only once it has been shown and painted.
    const QString programDirectory = QCoreApplication::applicationDirPath();
    QtTimerFactory timers;
    MersenneRandom random;
    auto* window = new Form1(programDirectory, timers, random,
                             std::make_unique<SoundPlayer>(programDirectory));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    const int exitCode = QApplication::exec();

    // Nothing is left to save or close once the last window has gone, and the global teardown
    // could wait on a display, a bus or a sound server that has gone: the program leaves
    // without it.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
