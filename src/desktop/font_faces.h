#pragma once

#include <QFont>
#include <QStringList>

// The faces the game's text is drawn in, best first: MS Sans Serif or a face of its metrics, each
// one that the system may lack followed by the stand-ins for it.
QStringList gameFaces();

// How the text is best drawn in the face: Qt's default, except for a face the system is known to
// draw badly that way.
QFont::StyleStrategy faceStrategy(const QString& face);
