/*
 * Runs the xdotool program as a new process for each call, blocking the caller until it ends.
 */
#include "xdotool.h"

#include <QProcess>
#include <QStandardPaths>

namespace xdotool {

bool installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

std::optional<QString> run(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // The wait also returns false when the program could not be started.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace xdotool
