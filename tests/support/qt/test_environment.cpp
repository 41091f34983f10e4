/*
 * Changes this process's environment variables, which the programs it starts inherit. A runtime
 * folder or platform already set is kept, except that the private display replaces the platform.
 */
#include "test_environment.h"

#include <QFile>

TestEnvironment::TestEnvironment() {
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

bool TestEnvironment::shutOutSoundServers() {
    if (!noSoundServer.isValid()) {
        problem = QStringLiteral("cannot write the sound client's configuration");
        return false;
    }
    noSoundServer.useInThisProcess();
    return true;
}

void TestEnvironment::useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool TestEnvironment::usePrivateDisplay() {
    if (!display.start()) {
        problem = display.error();
        return false;
    }
    // Set only once the server is up, so a failed start leaves both variables as they were.
    qputenv("DISPLAY", display.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
