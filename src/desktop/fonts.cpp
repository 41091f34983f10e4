#include "fonts.h"

#include "font_faces.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The game's faces from the first one installed on. Left to start at a face that is missing, Qt
// asks fontconfig to rank every installed font as a stand-in for it, which costs the first text
// milliseconds, only to settle on the next face of the list anyway.
QStringList installedFaces() {
    const QStringList faces = gameFaces();
    const QStringList installed = QFontDatabase::families();
    for (qsizetype face = 0; face < faces.size(); ++face)
        if (installed.contains(faces[face], Qt::CaseInsensitive))
            return faces.mid(face);
    return faces;
}

} // namespace

QFont sansSerif(qreal points) {
    // Looked up once: every control's font is made from it, on the way to the first frame.
    static const QStringList faces = installedFaces();
    QFont font;
    font.setFamilies(faces);
    font.setPointSizeF(points);
    font.setStyleHint(QFont::SansSerif, faceStrategy(faces.first()));
    return font;
}
