#include "font_warm_up.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <private/qcoreapplication_p.h>
#include <private/qguiapplication_p.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdlib>

namespace {

// Fills Qt's font database, every installed face with its writing systems: on a desktop with a
// few thousand faces the longest part of the way to the first frame. Qt allows it from any thread
// once the QApplication has made its platform integration, which it does early in its
// constructor, before the platform theme (on GNOME, GTK's start-up) and the input method. Not
// before: of a face installed twice Qt keeps one, and only a platform can let the other go.
void fillFontDatabase(const std::atomic<bool>& stop) {
    while (!QGuiApplicationPrivate::platformIntegration()) {
        if (stop)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    QFontDatabase::families();
}

} // namespace

// Qt's font database asks fontconfig for its configuration when it is first filled; by then it
// is loaded, and fontconfig hands the same one to every thread.
FontWarmUp::FontWarmUp() {
    // Fontconfig reads the locale and the environment as it parses, and the QApplication's
    // constructor changes both, which must not happen beside another thread: it sets the locale
    // first thing with setlocale(), and on X11 takes the launcher's startup id out of the
    // environment. The locale is set here as Qt sets it, once a process, so Qt does not set it
    // again; the startup id is taken out here, and handed to Qt in finish().
    QCoreApplicationPrivate::initLocale();
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
        startupId = id;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    reader = std::thread([this] {
        FcInit();
        fillFontDatabase(stop);
    });
}

FontWarmUp::~FontWarmUp() {
    stop = true;
    if (reader.joinable())
        reader.join();
}

void FontWarmUp::finish() {
    if (reader.joinable())
        reader.join();
    // What Qt's X11 connection does with the id it finds in the environment.
    using SetStartupId = void (*)(const char*);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (startupId.empty() || !native)
        return;
    // Qt hands it out as a function of another type; void (*)() converts to any.
    using AnyFunction = void (*)();
    if (const auto set = reinterpret_cast<SetStartupId>(reinterpret_cast<AnyFunction>(
            native->nativeResourceFunctionForIntegration("setstartupid"))))
        set(startupId.c_str());
    startupId.clear();
}
