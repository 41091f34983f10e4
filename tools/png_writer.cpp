#include "png_writer.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// 96 dots per inch, in dots per metre.
constexpr int standardDensity = 3780;

} // namespace

QByteArray pngFile(const QImage& image) {
    // A new image takes its density from the screen, when there is one: pin it.
    QImage pinned = image;
    pinned.setDotsPerMeterX(standardDensity);
    pinned.setDotsPerMeterY(standardDensity);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // For PNG, Qt maps quality 0 to zlib's strongest level.
    writer.setQuality(0);
    writer.write(pinned);
    return bytes;
}
