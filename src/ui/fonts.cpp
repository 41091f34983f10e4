/*
 * Builds a sans-serif font from families tried in order.
 */
#include "fonts.h"

#include <QStringList>

QFont sansSerif(qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(points);
    // Guides Qt's substitute when none of the families is installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}
