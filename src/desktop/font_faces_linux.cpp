#include "font_faces.h"

// The game's face in the scalable form Windows has had since 2000 (the bitmap MS Sans Serif only
// comes in a few pixel sizes, and Qt cannot scale it for a high-density screen), then the bitmap
// one, then Liberation Sans, a scalable face of close metrics that the install scripts provide
// where neither is installed.
QStringList gameFaces() {
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"),
            QStringLiteral("Liberation Sans")};
}

// FreeType draws every one of these faces whole as fontconfig asks.
QFont::StyleStrategy faceStrategy(const QString&) {
    return QFont::PreferDefault;
}
