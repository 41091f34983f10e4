#include "icon.h"

#include <QColor>
#include <QString>

#include <array>
#include <stdexcept>

namespace {

// Palette entries: clear, the outline, then face, highlight and shadow for each square.
constexpr int clear = 0;
constexpr int outline = 1;
constexpr int faceOf(int square) {
    return 2 + 3 * square;
}
constexpr int highlightOf(int square) {
    return faceOf(square) + 1;
}
constexpr int shadowOf(int square) {
    return faceOf(square) + 2;
}

// Red, blue, yellow, green: the lit squares of the game, with a lighter edge for the light
// from the top left and the game's dim colour for the edge in shade.
const QList<QRgb> palette{
    qRgba(0, 0, 0, 0),   qRgb(28, 28, 32),

    qRgb(255, 0, 0),     qRgb(255, 140, 140), qRgb(128, 0, 0),     qRgb(0, 0, 255),
    qRgb(140, 140, 255), qRgb(0, 0, 128),     qRgb(255, 255, 0),   qRgb(255, 255, 170),
    qRgb(128, 128, 0),   qRgb(0, 255, 0),     qRgb(150, 255, 150), qRgb(0, 128, 0),
};

// Whole-pixel measures for one size, so every edge is sharp: each square's side, the gap
// between neighbouring squares' corners, the outline and the raised edge.
struct Layout {
    int size;
    int side;
    int gap;
    int outline;
    int bevel;

    // The free border round the diamond.
    int margin() const { return (size - 3 * side - 2 * gap) / 2; }
};

constexpr std::array layouts{
    Layout{16, 4, 1, 1, 0},  Layout{32, 10, 1, 1, 1},  Layout{48, 14, 2, 1, 2},
    Layout{64, 20, 2, 2, 2}, Layout{128, 40, 4, 3, 5}, Layout{256, 80, 8, 6, 10},
};

const Layout& layoutFor(int size) {
    for (const Layout& layout : layouts) {
        if (layout.size == size)
            return layout;
    }
    throw std::invalid_argument("no icon layout for this size");
}

struct Cell {
    int column;
    int row;
};

// Top, right, bottom, left on a three-by-three grid, in the game's order of squares.
constexpr std::array<Cell, 4> cells{{{1, 0}, {2, 1}, {1, 2}, {0, 1}}};

// The palette entry of one pixel of a square, from its position inside the square.
int squarePixel(const Layout& layout, int square, int x, int y) {
    const int inner = layout.side - 2 * layout.outline;
    const int u = x - layout.outline;
    const int v = y - layout.outline;
    if (u < 0 || v < 0 || u >= inner || v >= inner)
        return outline;
    const bool onEdge = u < layout.bevel || v < layout.bevel || u >= inner - layout.bevel ||
                        v >= inner - layout.bevel;
    if (!onEdge)
        return faceOf(square);
    // The corners split along the diagonal, as on a raised button.
    return u + v < inner - 1 ? highlightOf(square) : shadowOf(square);
}

int iconPixel(const Layout& layout, int x, int y) {
    const int pitch = layout.side + layout.gap;
    for (int square = 0; square < 4; ++square) {
        const int left = layout.margin() + cells[square].column * pitch;
        const int top = layout.margin() + cells[square].row * pitch;
        if (x >= left && y >= top && x < left + layout.side && y < top + layout.side)
            return squarePixel(layout, square, x - left, y - top);
    }
    return clear;
}

QString svgSquare(const Layout& layout, int square) {
    const int pitch = layout.side + layout.gap;
    const int left = layout.margin() + cells[square].column * pitch;
    const int top = layout.margin() + cells[square].row * pitch;
    const int innerLeft = left + layout.outline;
    const int innerTop = top + layout.outline;
    const int inner = layout.side - 2 * layout.outline;
    const auto colour = [](int entry) { return QColor(palette[entry]).name(); };
    return QStringLiteral(
               "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"%4\"/>\n"
               "  <rect x=\"%5\" y=\"%6\" width=\"%7\" height=\"%7\" fill=\"%8\"/>\n"
               "  <path d=\"M%9 %6v%7h-%7z\" fill=\"%10\"/>\n"
               "  <rect x=\"%11\" y=\"%12\" width=\"%13\" height=\"%13\" fill=\"%14\"/>\n")
        .arg(left)
        .arg(top)
        .arg(layout.side)
        .arg(colour(outline))
        .arg(innerLeft)
        .arg(innerTop)
        .arg(inner)
        .arg(colour(highlightOf(square)))
        .arg(innerLeft + inner)
        .arg(colour(shadowOf(square)))
        .arg(innerLeft + layout.bevel)
        .arg(innerTop + layout.bevel)
        .arg(inner - 2 * layout.bevel)
        .arg(colour(faceOf(square)));
}

} // namespace

QImage indexedIconImage(int size) {
    const Layout& layout = layoutFor(size);
    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, static_cast<uint>(iconPixel(layout, x, y)));
    }
    return image;
}

QImage iconImage(int size) {
    return indexedIconImage(size).convertToFormat(QImage::Format_ARGB32);
}

QByteArray iconSvg() {
    const Layout& layout = layoutFor(32);
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                                  "height=\"32\" viewBox=\"0 0 32 32\">\n"
                                  "  <title>Korvelin</title>\n");
    for (int square = 0; square < 4; ++square)
        text += svgSquare(layout, square);
    text += QStringLiteral("</svg>\n");
    return text.toUtf8();
}
