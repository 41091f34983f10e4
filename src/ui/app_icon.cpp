/*
 * Builds one icon from a picture at two pixel densities.
 */
#include "app_icon.h"

QIcon appIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon.png"));
    icon.addFile(QStringLiteral(":/icon@2x.png"));
    return icon;
}
