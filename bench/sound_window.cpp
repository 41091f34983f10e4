#include "bare_board.h"

#include <QApplication>
#include <QDir>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

// sound_window DIRECTORY: the bare board on the screen, holding one sound, DIRECTORY/buzz.wav,
// loaded after the first paint as the game loads its own. The yardstick of idle cost and memory,
// and of start-up beside a sound stream; it links the same Qt modules as the game.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    BareBoard board;
    std::unique_ptr<QSoundEffect> sound;
    QObject::connect(
        &board, &BareBoard::firstPainted, &board,
        [&] {
            sound = std::make_unique<QSoundEffect>();
            sound->setSource(QUrl::fromLocalFile(QDir(arguments[1]).filePath("buzz.wav")));
        },
        Qt::QueuedConnection);
    board.showCentred();
    return QApplication::exec();
}
