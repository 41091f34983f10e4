#pragma once

#include <QByteArray>
#include <QImage>

// The image as PNG bytes at the strongest compression. The writer adds no time or other
// varying chunk, so the same image always gives the same bytes.
QByteArray pngFile(const QImage& image);
