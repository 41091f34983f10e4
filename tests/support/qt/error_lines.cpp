/*
 * Takes the expected starts in order and strikes out the first remaining line that begins with
 * each, so a start listed twice needs two lines. What is left over on either side becomes the
 * report.
 */
#include "error_lines.h"

#include <algorithm>

std::string unmatchedLines(const QStringList& lines, const QStringList& expectedStarts) {
    QStringList left = lines;
    QStringList missing;
    for (const QString& start : expectedStarts) {
        const auto found = std::find_if(
            left.begin(), left.end(), [&](const QString& line) { return line.startsWith(start); });
        if (found == left.end())
            missing << start;
        else
            left.erase(found);
    }
    std::string problem;
    for (const QString& line : left)
        problem += "unexpected line: " + line.toStdString() + "\n";
    for (const QString& start : missing)
        problem += "no line starting: " + start.toStdString() + "\n";
    return problem;
}
