#include "font_warm_up.h"

#include <QGuiApplication>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformnativeinterface.h>

#include <private/qcoreapplication_p.h>
#include <private/qfontconfigdatabase_p.h>
#include <private/qfontdatabase_p.h>
#include <private/qguiapplication_p.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

// Fills Qt's font database with every installed face and its writing systems, on a desktop with a
// few thousand faces the longest part of the way to the first frame. Qt would fill it at the
// first text, from its platform's fontconfig database, which keeps nothing of its own: one of the
// same kind fills it just the same before there is a platform. Its destructor would destroy
// fontconfig's configuration, which Qt goes on using, so it is kept to the end.
void fillFontDatabase() {
    static QFontconfigDatabase* const database = new QFontconfigDatabase;
    database->populateFontDatabase();
    QFontDatabasePrivate::instance()->populated = true;
}

} // namespace

// Fontconfig hands the configuration it loads to every thread. Nothing in the QApplication's
// constructor looks at Qt's font database, and the first widget comes after finish().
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
    reader = std::thread([] {
        FcInit();
        fillFontDatabase();
    });
}

FontWarmUp::~FontWarmUp() {
    if (reader.joinable())
        reader.join();
}

void FontWarmUp::finish() {
    if (reader.joinable())
        reader.join();
    // A platform that draws text some other way than through fontconfig (Qt's minimal one) fills
    // the database its own way.
    if (!dynamic_cast<QFontconfigDatabase*>(
            QGuiApplicationPrivate::platformIntegration()->fontDatabase()))
        QFontDatabasePrivate::instance()->invalidate();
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
