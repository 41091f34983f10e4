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
