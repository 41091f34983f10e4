/*
 * Checks the path, then reads the whole file in one call; each refusal fills in problem and
 * returns nothing.
 */
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

// Windows has no FIFO a path could name, so the path may be checked before it is opened.
std::optional<QByteArray> readRegularFile(const QString& path, QString& problem) {
    const QFileInfo info(path);
    if (!info.exists()) {
        problem = QStringLiteral("the file does not exist");
        return std::nullopt;
    }
    if (!info.isFile()) {
        problem = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    if (info.size() > WavFile::maxFileSize) {
        problem = tooLargeFile(info.size());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot open it: %1").arg(file.errorString());
        return std::nullopt;
    }
    // Asks for one byte past the limit, so a file that grew since the size check is refused below,
    // not cut short.
    const QByteArray bytes = file.read(WavFile::maxFileSize + 1);
    // An empty result can mean an empty file or a failed read; only error() tells which.
    if (file.error() != QFileDevice::NoError) {
        problem = QStringLiteral("cannot read it: %1").arg(file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > WavFile::maxFileSize) {
        problem = tooLargeFile(qMax(file.size(), qint64(bytes.size())));
        return std::nullopt;
    }
    return bytes;
}
