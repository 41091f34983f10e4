#pragma once

#include <QImage>
#include <QString>

// A PNG built into the program. Read as PNG, with no guessing: left to guess, Qt loads every
// image plugin installed to ask each whether it knows the file, which costs the start-up
// milliseconds before the first paint. It may be read on any thread.
QImage builtInPicture(const QString& resource);
