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
