#include "font_faces.h"

// Windows has had the game's face in its scalable form, Microsoft Sans Serif, since 2000. Where
// it is missing, as under Wine, Tahoma comes next: a scalable sans-serif face of close metrics
// that both ship. The bitmap MS Sans Serif is the last resort: it comes in a few pixel sizes
// only, cannot be scaled for a high-density screen, and at 8 points its 13 px size is too wide
// for "Help" and "Restart" in their controls, which cut them off.
QStringList gameFaces() {
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
            QStringLiteral("MS Sans Serif")};
}

// Wine's Tahoma carries bitmaps of its glyphs at most sizes from 8 to 16 px, and its gasp table
// asks for those sizes unsmoothed, which is where Wine draws the bitmaps. It measures each glyph
// on the outline all the same, and Qt cuts each glyph's picture to that measure: a bitmap that
// reaches a pixel past it loses that row or column (the hyphen of "Speed (1 - 20)", the left
// column of its "2", the top of the "l" of "Help"). With antialiasing preferred, Qt asks for
// ClearType and keeps 2 px round each picture for it, which holds the bitmap whole; Wine still
// draws these sizes from the bitmaps, unsmoothed. Windows itself has Microsoft Sans Serif, drawn
// as the system's smoothing setting says.
QFont::StyleStrategy faceStrategy(const QString& face) {
    return face.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0 ? QFont::PreferAntialias
                                                                            : QFont::PreferDefault;
}
