#include "xvfb_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// These tests need a real X server: they start a private Xvfb and connect to it, so the
// program under test and the test itself meet on one screen.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "xvfb tests: %s\n", qPrintable(server.error()));
        return 77; // skipped: the tests cannot run without it
    }
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
