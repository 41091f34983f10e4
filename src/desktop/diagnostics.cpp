#include "diagnostics.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace {

constexpr char ownPrefix[] = "korvelin.";

QtMessageHandler qtHandler = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const char* category = context.category ? context.category : "";
    if (std::strncmp(category, ownPrefix, sizeof ownPrefix - 1) != 0) {
        if (qtHandler)
            qtHandler(type, context, text);
        return;
    }
    const bool detail = type == QtDebugMsg || type == QtInfoMsg;
    const QByteArray words = text.toLocal8Bit();
    std::string line = detail ? std::string(category) : std::string("korvelin");
    line += ": ";
    line.append(words.constData(), std::size_t(words.size()));
    line += '\n';
    writeErrorLine(line);
}

} // namespace

void installDiagnostics() {
    qtHandler = qInstallMessageHandler(handle);
}
