#pragma once

#include <QImage>

// The window's backdrop: a dark, out-of-focus mosaic of the four square colours, dark enough
// for white text. The picture is defined on a 442 x 375 grid of logical pixels and rendered
// at scale device pixels per logical pixel, so the 2x image is the same picture, only sharper.
QImage backgroundImage(int scale);
