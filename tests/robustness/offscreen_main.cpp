#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real window on the offscreen platform, in a process that finds no sound server, whatever
// the machine runs: libpulse is sent to a socket that does not exist and may not start one.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    QFile config(scratch.filePath("client.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0)
        return 1;
    config.close();
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config.fileName()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(scratch.filePath("none")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.path()));
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
