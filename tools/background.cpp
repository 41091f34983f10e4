#include "background.h"

#include "split_mix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double width = 442.0;
constexpr double height = 375.0;
// The part the window shows: it crops the picture at the right and the bottom.
constexpr double shownWidth = 425.0;
constexpr double shownHeight = 371.0;

constexpr double smallestTile = 26.0;
constexpr double largestTile = 96.0;
// Half the width over which a tile's edge fades into its neighbour: the blur.
constexpr double softness = 15.0;
// The dark seam left between neighbouring tiles.
constexpr double seam = 5.0;

struct Colour {
    double red;
    double green;
    double blue;
};

// The squares' lit colours, each scaled down to a glow of about the same weight: yellow and
// green look far brighter than red and blue at the same level.
constexpr std::array<Colour, 4> glows{{
    {0.62, 0.0, 0.0},
    {0.05, 0.12, 0.85},
    {0.40, 0.36, 0.0},
    {0.0, 0.42, 0.06},
}};

struct Tile {
    double left;
    double top;
    double right;
    double bottom;
    Colour colour;

    // Each tile catches a little more light at its top left, like a pane of glass.
    double glint(double x, double y) const {
        const double across = (x - left) / (right - left) + (y - top) / (bottom - top);
        return 1.4 - 0.4 * std::clamp(across, 0.0, 2.0);
    }
};

class Mosaic {
public:
    explicit Mosaic(std::uint64_t seed) : random(seed) {
        // Tiles reach past the edges, so the border blurs like the middle.
        split(-softness * 2, -softness * 2, width + softness * 2, height + softness * 2);
    }

    const std::vector<Tile>& tiles() const { return laid; }

private:
    void split(double left, double top, double right, double bottom) {
        const double across = right - left;
        const double down = bottom - top;
        const bool canSplitAcross = across >= 2 * smallestTile;
        const bool canSplitDown = down >= 2 * smallestTile;
        const bool mustSplit = across > largestTile || down > largestTile;
        if ((!canSplitAcross && !canSplitDown) || (!mustSplit && random.uniform() < 0.35)) {
            lay(left, top, right, bottom);
            return;
        }
        const bool splitAcross = canSplitAcross && (!canSplitDown || across * random.uniform() >
                                                                         down * random.uniform());
        const double span = splitAcross ? across : down;
        const double cut = random.between(smallestTile, span - smallestTile);
        if (splitAcross) {
            split(left, top, left + cut, bottom);
            split(left + cut, top, right, bottom);
        } else {
            split(left, top, right, top + cut);
            split(left, top + cut, right, bottom);
        }
    }

    void lay(double left, double top, double right, double bottom) {
        // Never the colour of the tile laid just before: that is often a neighbour.
        int colour = random.below(3);
        if (colour >= previous)
            ++colour;
        previous = colour;
        const double level = random.between(0.45, 1.0);
        const Colour& glow = glows[colour];
        laid.push_back({left + seam / 2,
                        top + seam / 2,
                        right - seam / 2,
                        bottom - seam / 2,
                        {glow.red * level, glow.green * level, glow.blue * level}});
    }

    SplitMix random;
    std::vector<Tile> laid;
    int previous = 3;
};

// 0 before -1, 1 after 1, and a smooth rise between with zero slope and curvature at both
// ends, so no band shows where a blurred edge begins.
double smoothRise(double position) {
    const double t = std::clamp((position + 1.0) / 2.0, 0.0, 1.0);
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// How much of a blurred span [low, high] covers a point.
double coverage(double point, double low, double high) {
    return smoothRise((point - low) / softness) - smoothRise((point - high) / softness);
}

// Darker towards the edges of the shown part, and darker still under the text at the top and
// the bottom.
double shade(double x, double y) {
    const double dx = (x - shownWidth / 2) / (shownWidth / 2);
    const double dy = (y - shownHeight / 2) / (shownHeight / 2);
    const double vignette = 1.0 - 0.45 * smoothRise(std::sqrt(dx * dx + dy * dy) * 2.0 - 1.0);
    const double topBand = smoothRise(y / 24.0 - 1.0);
    const double bottomBand = smoothRise((shownHeight - y) / 24.0 - 1.0);
    return vignette * (0.55 + 0.45 * topBand) * (0.55 + 0.45 * bottomBand);
}

int toByte(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The picture's light at the centres of the device pixels, in logical units.
std::vector<Colour> render(const std::vector<Tile>& tiles, int columns, int rows, int scale) {
    std::vector<Colour> light(static_cast<std::size_t>(columns) * rows);
    const auto logical = [scale](int pixel) { return (pixel + 0.5) / scale; };
    for (const Tile& tile : tiles) {
        const int firstColumn = std::max(0, int(std::floor((tile.left - softness) * scale)));
        const int lastColumn = std::min(columns, int(std::ceil((tile.right + softness) * scale)));
        const int firstRow = std::max(0, int(std::floor((tile.top - softness) * scale)));
        const int lastRow = std::min(rows, int(std::ceil((tile.bottom + softness) * scale)));
        for (int row = firstRow; row < lastRow; ++row) {
            const double down = coverage(logical(row), tile.top, tile.bottom);
            for (int column = firstColumn; column < lastColumn; ++column) {
                const double x = logical(column);
                const double weight =
                    down * coverage(x, tile.left, tile.right) * tile.glint(x, logical(row));
                Colour& pixel = light[static_cast<std::size_t>(row) * columns + column];
                pixel.red += weight * tile.colour.red;
                pixel.green += weight * tile.colour.green;
                pixel.blue += weight * tile.colour.blue;
            }
        }
    }
    return light;
}

} // namespace

QImage backgroundImage(int scale) {
    const int columns = static_cast<int>(width) * scale;
    const int rows = static_cast<int>(height) * scale;
    const std::vector<Colour> light = render(Mosaic(0x6b6f72).tiles(), columns, rows, scale);

    QImage image(columns, rows, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row) {
        const double y = (row + 0.5) / scale;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < columns; ++column) {
            const double dim = shade((column + 0.5) / scale, y);
            const Colour& pixel = light[static_cast<std::size_t>(row) * columns + column];
            line[column] =
                qRgb(toByte(pixel.red * dim), toByte(pixel.green * dim), toByte(pixel.blue * dim));
        }
    }
    return image;
}
