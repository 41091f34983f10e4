/*
 * Decodes an image resource as PNG; a failed read gives a null image.
 */
#include "built_in_picture.h"

#include <QImageReader>

QImage builtInPicture(const QString& resource) {
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
