/*
 * Gathers two sizes of one embedded picture into a single icon for Qt.
 */
#include "app_icon.h"

#include "built_in_picture.h"

QIcon appIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(builtInPicture(QStringLiteral(":/icon.png"))));
    icon.addPixmap(QPixmap::fromImage(builtInPicture(QStringLiteral(":/icon@2x.png"))));
    return icon;
}
