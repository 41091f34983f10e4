#pragma once

#include <QString>

#include <string_view>

// The program's own messages go through Qt's logging, one category per part of the program
// ("korvelin.sound", "korvelin.timing", "korvelin.display", ...), each declared in its own
// folder with warnings on and detail off. Once installed, a warning of one of them is the one
// line "korvelin: <what>" on stderr; detail that someone chasing a fault turns on with
// QT_LOGGING_RULES="korvelin.*.debug=true" comes as "korvelin.<part>: <what>". Qt's own messages
// keep Qt's form. Each goes through writeErrorLine, and every control character in it, which a
// path or name from outside may hold, is shown as \xNN: none reaches the terminal, and a line
// of ours stays one line.
//
// Install it before anything logs: before the QApplication, and before any thread starts.
void installDiagnostics();

// Writes one whole line to stderr, from any thread, past stdio and its lock. It never waits: where
// stderr will not take the line now (a full pipe, a closed one), the line is dropped.
void writeErrorLine(std::string_view line);

// The text with each control character shown as \xNN, as the program's own lines show it.
QString printable(const QString& text);
