#include "sound_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

// Runs a SoundPlayer as the game does, for tests that watch it from outside: loads the cues in
// the directory given, then plays each file named after it, 30 ms apart, and quits.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const QDir directory(arguments[1]);
    SoundPlayer player(directory.path());
    player.load();
    for (const QString& name : arguments.mid(2)) {
        player.setSoundFile(QDir::toNativeSeparators(directory.filePath(name)).toStdString());
        player.playSound();
        QEventLoop pause;
        QTimer::singleShot(30, Qt::PreciseTimer, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return 0;
}
