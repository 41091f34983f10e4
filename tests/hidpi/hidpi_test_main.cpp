#include "diagnostics.h"
#include "test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// The window on an offscreen screen of twice the density. The scale is read when the screens
// are made, so it is set before the QApplication exists.
int main(int argc, char** argv) {
    installDiagnostics();
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment environment;
    if (!environment.shutOutSoundServers()) {
        std::fprintf(stderr, "%s\n", qPrintable(environment.error()));
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
