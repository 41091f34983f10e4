#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Unless a test sends it to a sound server of its own, this process and its children find none,
// whatever the machine runs: libpulse is sent to a socket that does not exist and may not start
// a server itself.
int main(int argc, char** argv) {
    QTemporaryDir nowhere;
    QFile config(nowhere.filePath("client.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0)
        return 1;
    config.close();
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config.fileName()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(nowhere.filePath("none")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(nowhere.path()));
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
