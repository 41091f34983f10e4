/*
 * Undoes the sRGB curve of each channel, weighs the three into one luminance, and divides the
 * lighter by the darker, so the order of the arguments does not matter.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// WCAG's relative luminance.
double luminance(QRgb rgb) {
    auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

} // namespace

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
