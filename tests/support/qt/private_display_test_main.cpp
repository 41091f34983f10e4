#include "xdotool.h"
#include "xvfb_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// These tests run the real program on a private X server, drive it with xdotool and read its
// window off the screen, which this process shares with it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!xdotool::installed()) {
        std::fprintf(stderr, "skipped: xdotool is not installed (Debian package xdotool)\n");
        return 77;
    }
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "skipped: %s\n", qPrintable(server.error()));
        return 77;
    }
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
