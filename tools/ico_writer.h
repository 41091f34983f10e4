#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

// A Windows icon file holding the images in the given order. Images below 256 pixels are
// stored as 32-bit bitmaps with their transparency mask, which every version of Windows
// reads; a 256-pixel image is stored as PNG, which is how Windows expects that size.
QByteArray icoFile(const std::vector<QImage>& images);
