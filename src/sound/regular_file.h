#pragma once

#include "wav_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of the regular file at path, at most WavFile::maxFileSize of them, or why there are
// none, worded to follow "cannot play <file>: ". Whatever else the path names is refused, never
// waited on. Each system opens and reads files its own way.
std::optional<QByteArray> readRegularFile(const QString& path, QString& problem);

// Why a file of this size is not read.
inline QString tooLargeFile(qint64 size) {
    return QStringLiteral("the file is larger than %1 MiB (%2 bytes)")
        .arg(WavFile::maxFileSize / (1024 * 1024))
        .arg(size);
}
