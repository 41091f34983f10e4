#pragma once

#include <QFont>

// The game's face is MS Sans Serif, in its scalable form Microsoft Sans Serif where Windows has
// it. Where both are missing (everywhere but Windows and Wine) the list ends in Liberation Sans,
// a scalable face of close metrics that the install scripts provide.
QFont sansSerif(qreal points);

// The window's default font, used wherever a control names none.
inline QFont windowFont() {
    return sansSerif(8);
}
