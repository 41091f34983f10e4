/*
 * Decodes a built-in PNG into a pixmap, null if reading fails.
 */
#include "built_in_picture.h"

#include <QImageReader>

QPixmap builtInPicture(const QString& resource) {
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
