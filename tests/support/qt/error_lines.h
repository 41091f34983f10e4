#pragma once

#include <QString>
#include <QStringList>

#include <string>

// What is wrong with a program's stderr, given the start of each line it should hold, in any
// order (lines from different threads come in either order): the lines no expected start
// matches and the expected starts no line has. Empty if each line matches exactly one.
std::string unmatchedLines(const QStringList& lines, const QStringList& expectedStarts);
