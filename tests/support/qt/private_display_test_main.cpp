#include "diagnostics.h"
#include "test_environment.h"
#include "xdotool.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>

// These tests run the real program on a private X server, drive it with xdotool and read its
// window off the screen, which this process shares with it. Without either, they are skipped.
int main(int argc, char** argv) {
    installDiagnostics();
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!xdotool::installed()) {
        std::fprintf(stderr, "skipped: xdotool is not installed (Debian package xdotool)\n");
        return 77;
    }
    TestEnvironment environment;
    if (!environment.shutOutSoundServers()) {
        std::fprintf(stderr, "%s\n", qPrintable(environment.error()));
        return 1;
    }
    if (!environment.usePrivateDisplay()) {
        std::fprintf(stderr, "skipped: %s\n", qPrintable(environment.error()));
        return 77;
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
