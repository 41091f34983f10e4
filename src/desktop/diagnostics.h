#pragma once

#include <string_view>

// The program's own messages go through Qt's logging, one category per part of the program
// ("korvelin.sound", "korvelin.timing", "korvelin.display", ...), each declared in its own
// folder with warnings on and detail off. Once installed, a warning of one of them is the one
// line "korvelin: <what>" on stderr; detail that someone chasing a fault turns on with
// QT_LOGGING_RULES="korvelin.*.debug=true" comes as "korvelin.<part>: <what>". Qt's own messages
// keep Qt's form.
//
// Install it before anything logs: before the QApplication, and before any thread starts.
void installDiagnostics();

// Writes one whole line to stderr in a single write, from any thread, without stdio's lock, so
// no thread holding that lock (or a stdio buffer left half full) can hold the line up.
void writeErrorLine(std::string_view line);
