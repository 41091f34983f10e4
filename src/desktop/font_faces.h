#pragma once

#include <QStringList>

// The faces the game's text is drawn in, best first: MS Sans Serif or a face of its metrics, each
// one that the system may lack followed by the stand-ins for it.
QStringList gameFaces();
