#include "diagnostics.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <mutex>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <cerrno>

#include <poll.h>
#include <unistd.h>
#endif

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

void writeErrorLine(std::string_view line) {
    // One writer at a time, so that no line of ours finds the room another has just taken; each
    // holds the lock only for calls that do not wait.
    static std::mutex writing;
    const std::lock_guard lock(writing);
    while (!line.empty()) {
#if defined(_WIN32)
        const auto written = _write(2, line.data(), unsigned(line.size()));
#else
        // A stderr that is a full pipe, or a terminal held by flow control, would stop the
        // thread that says something, and one nobody reads any more would end the program: the
        // line is dropped instead.
        pollfd stream{STDERR_FILENO, POLLOUT, 0};
        if (poll(&stream, 1, 0) != 1 || stream.revents != POLLOUT)
            return;
        const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
#endif
        if (written <= 0)
            return;
        line.remove_prefix(std::size_t(written));
    }
}
