/*
 * Prepares the environment before QApplication exists, since Qt picks its platform while that is
 * built. If the sound setup fails, it exits with 1 before a test runs.
 */
#include "diagnostics.h"
#include "test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// The real widgets on the offscreen platform, unless told otherwise.
int main(int argc, char** argv) {
    installDiagnostics();
    TestEnvironment environment;
    if (!environment.shutOutSoundServers()) {
        std::fprintf(stderr, "%s\n", qPrintable(environment.error()));
        return 1;
    }
    environment.useOffscreenPlatform();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
