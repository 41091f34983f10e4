#include "diagnostics.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace {

constexpr char ownPrefix[] = "korvelin.";

QString escaped(const QString& text, bool keepLineBreaks) {
    QString shown;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && !(keepLineBreaks && c == QLatin1Char('\n')))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const char* category = context.category ? context.category : "";
    if (std::strncmp(category, ownPrefix, sizeof ownPrefix - 1) != 0) {
        // A key the screen reader's registry did not answer for in time, once for each such
        // key; where the registry has gone silent the program says so in its own line.
        if (text.startsWith(QLatin1String("QSpiApplication::keyEventError")))
            return;
        // Qt's own messages in Qt's form, as its default handler writes them, but without
        // waiting on stderr either. Some span lines of their own.
        const QString formatted = qFormatLogMessage(type, context, text);
        if (!formatted.isNull())
            writeErrorLine(
                (escaped(formatted, true) + QLatin1Char('\n')).toLocal8Bit().toStdString());
        return;
    }
    const bool detail = type == QtDebugMsg || type == QtInfoMsg;
    const QByteArray words = printable(text).toLocal8Bit();
    std::string line = detail ? std::string(category) : std::string("korvelin");
    line += ": ";
    line.append(words.constData(), std::size_t(words.size()));
    line += '\n';
    writeErrorLine(line);
}

} // namespace

void installDiagnostics() {
    qInstallMessageHandler(handle);
}

QString printable(const QString& text) {
    return escaped(text, false);
}
