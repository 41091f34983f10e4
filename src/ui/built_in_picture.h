#pragma once

#include <QPixmap>
#include <QString>

// A PNG built into the program. Read as PNG, with no guessing: left to guess, Qt loads every
// image plugin installed to ask each whether it knows the file, which costs the start-up
// milliseconds before the first paint.
QPixmap builtInPicture(const QString& resource);
