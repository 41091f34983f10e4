#pragma once

#include <QFont>

// The game's face is MS Sans Serif, in its scalable form Microsoft Sans Serif where the system
// has it, else the first installed of its stand-ins (font_faces_*.cpp): Liberation Sans on
// Linux, Tahoma under Wine.
QFont sansSerif(qreal points);

// The window's default font, used wherever a control names none.
inline QFont windowFont() {
    return sansSerif(8);
}
