// Writes every asset of the game into the folder named on the command line. The output is
// fixed by this code alone, so the committed assets can be checked against a fresh run.

#include "background.h"
#include "ico_writer.h"
#include "icon.h"
#include "png_writer.h"
#include "sound_cues.h"
#include "wav_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <vector>

namespace {

struct Asset {
    QString path;
    QByteArray bytes;
};

std::vector<Asset> assets() {
    std::vector<Asset> made{
        {"buzz.wav", wavFile(buzz())},
        {"puff.wav", wavFile(puff())},
        {"background.png", pngFile(backgroundImage(1))},
        {"background@2x.png", pngFile(backgroundImage(2))},
        {"icon.png", pngFile(indexedIconImage(32))},
        {"icon@2x.png", pngFile(iconImage(64))},
        {"korvelin.svg", iconSvg()},
        {"korvelin.ico", icoFile({iconImage(16), iconImage(32), iconImage(48), iconImage(256)})},
    };
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        made.push_back({QStringLiteral("hicolor/%1x%1/apps/korvelin.png").arg(size),
                        pngFile(iconImage(size))});
    }
    return made;
}

bool write(const QDir& folder, const Asset& asset) {
    const QString path = folder.filePath(asset.path);
    QFile file(path);
    if (QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
        file.write(asset.bytes) == asset.bytes.size())
        return true;
    std::cerr << "make_assets: cannot write " << path.toStdString() << '\n';
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_assets OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Asset& asset : assets()) {
        if (!write(folder, asset))
            return 1;
    }
    return 0;
}
