/*
 * Starts an X server, learns its display number through a pipe and maps its frame buffer file, so
 * that reading a pixel is a plain memory access. The number arriving tells that the server is up,
 * and only then is its file opened. pixel() uses pointers that start() sets, so it may be called
 * only after start() has returned true.
 */
#include "screen_watch.h"

#include "process_ending.h"

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The frame buffer file is an XWD image: a header of big-endian 32-bit fields, a colour map,
// then the pixels.
enum XwdField {
    // Positions counted in 32-bit fields, not bytes: lineBytes is read at byte 48.
    headerSize = 0,
    byteOrder = 7,
    bitsPerPixel = 11,
    lineBytes = 12,
    colourCount = 19
};
constexpr int xwdColourBytes = 12;

quint32 field(const uchar* header, XwdField index) {
    return qFromBigEndian<quint32>(header + 4 * index);
}

} // namespace

ScreenWatch::~ScreenWatch() {
    if (frame)
        munmap(const_cast<uchar*>(frame), size_t(mapped));
    endProcess(server, 3000);
}

bool ScreenWatch::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        problem = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return false;
    }
    // Xvfb picks a free display and writes its number to the pipe it is given.
    int ends[2];
    // pipe() leaves both ends inheritable, which Xvfb needs to write to the descriptor named in
    // -displayfd.
    if (!directory.isValid() || pipe(ends) != 0) {
        problem = QStringLiteral("no temporary directory or pipe for Xvfb");
        return false;
    }
    server.setProgram(program);
    server.setArguments({QStringLiteral("-displayfd"), QString::number(ends[1]),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(width).arg(height),
                         QStringLiteral("-fbdir"), directory.path(), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(directory.filePath(QStringLiteral("server.log")));
    server.start();
    // With this copy left open, the read below would hang if Xvfb ended without writing, as end of
    // file would never come.
    close(ends[1]);
    QByteArray number;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.isEmpty()) {
        problem = QStringLiteral("Xvfb did not start");
        return false;
    }
    name = QStringLiteral(":") + QString::fromLatin1(number);

    const QByteArray path = QFile::encodeName(directory.filePath(QStringLiteral("Xvfb_screen0")));
    const int file = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        problem = QStringLiteral("Xvfb wrote no frame buffer file");
        return false;
    }
    mapped = lseek(file, 0, SEEK_END);
    // MAP_SHARED lets the server's later drawing show up here, and the mapping outlives the closed
    // descriptor.
    void* memory = mmap(nullptr, size_t(mapped), PROT_READ, MAP_SHARED, file, 0);
    close(file);
    if (memory == MAP_FAILED) {
        problem = QStringLiteral("cannot map the frame buffer");
        return false;
    }
    frame = static_cast<const uchar*>(memory);
    if (field(frame, bitsPerPixel) != 32 || field(frame, byteOrder) != 0) {
        problem = QStringLiteral("the frame buffer is not 32-bit little-endian pixels");
        return false;
    }
    bytesPerLine = int(field(frame, lineBytes));
    // With a header of 160 bytes and 256 colours, say, the pixels start at 160 + 256 * 12 = 3232.
    pixels = frame + field(frame, headerSize) + field(frame, colourCount) * xwdColourBytes;
    return true;
}

QRgb ScreenWatch::pixel(int x, int y) const {
    // volatile makes each call read memory afresh, since another process changes it. The mask
    // drops the top byte, so 0xff102030 becomes 0x102030.
    const auto* at = reinterpret_cast<const volatile quint32*>(pixels + y * bytesPerLine + x * 4);
    return qFromLittleEndian(quint32(*at)) & 0xffffff;
}
