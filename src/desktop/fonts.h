#pragma once

#include <QFont>

// The game's face is MS Sans Serif. Where it is missing (everywhere but Windows) the list ends
// in Liberation Sans, a scalable face of close metrics that the install scripts provide.
QFont sansSerif(qreal points);

// The window's default font, used wherever a control names none.
inline QFont windowFont() {
    return sansSerif(8);
}
