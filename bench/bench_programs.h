#pragma once

#include <QString>

// The programs the bench runs: the game and its probes, the bare baselines beside them, and the
// library preloaded into the game's probe to list the files it opens.
inline const QString gameProbe = QStringLiteral(KORVELIN_GAME_PROBE);
inline const QString bareProbe = QStringLiteral(KORVELIN_BARE_PROBE);
inline const QString soundProbe = QStringLiteral(KORVELIN_SOUND_PROBE);
inline const QString bareWindow = QStringLiteral(KORVELIN_BARE_WINDOW);
inline const QString plainWindow = QStringLiteral(KORVELIN_PLAIN_WINDOW);
inline const QString soundWindow = QStringLiteral(KORVELIN_SOUND_WINDOW);
inline const QString setUpProbe = QStringLiteral(KORVELIN_SET_UP_PROBE);
inline const QString openLog = QStringLiteral(KORVELIN_OPEN_LOG_MODULE);
inline const QString game = QStringLiteral(KORVELIN_BINARY);
inline const QString programDirectory = QStringLiteral(KORVELIN_PROGRAM_DIR);
