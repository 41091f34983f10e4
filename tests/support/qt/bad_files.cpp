#include "bad_files.h"

#include "test_cues.h"
#include "wav_builder.h"
#include "wav_file.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

bool nothing(const QString&) {
    return true;
}

bool empty(const QString& path) {
    return testCues::write(path, {});
}

// A 44-byte header whose data chunk promises samples that are not there.
bool headerOnly(const QString& path) {
    return testCues::write(path, testCues::buzz().first(44));
}

bool truncatedData(const QString& path) {
    const QByteArray bytes = testCues::buzz();
    return testCues::write(path, bytes.first(bytes.size() / 2));
}

bool text(const QString& path) {
    return testCues::write(path, "This is not a sound.\n");
}

bool withTag(const QString& path, quint16 tag) {
    return testCues::write(path, wav::file({.tag = tag, .bits = 8}, wav::tone(440, 50)));
}

bool adpcm(const QString& path) {
    return withTag(path, 0x0002);
}

bool muLaw(const QString& path) {
    return withTag(path, 0x0007);
}

// A sparse file far over the limit, with a real WAV header, so that only its size refuses it.
bool huge(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(testCues::buzz()) > 0 &&
           file.resize(100 * 1024 * 1024);
}

bool directory(const QString& path) {
    return QDir().mkpath(path);
}

// Opening a FIFO for reading blocks until someone writes to it.
bool fifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace

const std::vector<BadFile>& badFiles() {
    static const std::vector<BadFile> files{
        {"Missing", nothing, "the file does not exist"},
        {"Empty", empty, "the file is empty"},
        {"HeaderOnly", headerOnly, "the file is truncated"},
        {"TruncatedData", truncatedData, "the file is truncated"},
        {"Text", text, "it is not a WAV file"},
        {"Adpcm", adpcm, "it is MS ADPCM encoded"},
        {"MuLaw", muLaw, "it is mu-law encoded"},
        {"Huge", huge, "the file is larger than 4 MiB (104857600 bytes)"},
        {"Directory", directory, "it is not a regular file"},
        {"Fifo", fifo, "it is not a regular file"},
    };
    return files;
}
