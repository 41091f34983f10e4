#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The game's face first, in the scalable form Windows has had since 2000 (the bitmap MS Sans
// Serif only comes in a few pixel sizes, and Qt cannot scale it for a high-density screen),
// then the stand-ins, from the first one installed on. Left to start at
// a face that is missing, Qt asks fontconfig to rank every installed font as a stand-in for it,
// which costs the first text milliseconds, only to settle on the next face of the list anyway.
QStringList installedFaces() {
    const QStringList faces{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"),
                            QStringLiteral("Liberation Sans")};
    const QStringList installed = QFontDatabase::families();
    for (qsizetype face = 0; face < faces.size(); ++face)
        if (installed.contains(faces[face], Qt::CaseInsensitive))
            return faces.mid(face);
    return faces;
}

} // namespace

QFont sansSerif(qreal points) {
    QFont font;
    font.setFamilies(installedFaces());
    font.setPointSizeF(points);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
