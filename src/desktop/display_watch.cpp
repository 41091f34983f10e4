#include "display_watch.h"

#include "diagnostics.h"
#include "display_connection.h"
#include "display_log.h"

#include <QGuiApplication>

#include <cstdlib>

DisplayWatch::DisplayWatch(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    tried = platformsTried(
        {arguments, qgetenv("QT_QPA_PLATFORM"), qEnvironmentVariableIsSet("DISPLAY"),
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE") == "wayland"});
    names = displayNames(arguments, qEnvironmentVariable("DISPLAY"),
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                             ? std::optional(qEnvironmentVariable("WAYLAND_DISPLAY"))
                             : std::nullopt);
    active = this;
    previous = qInstallMessageHandler(handle);
}

DisplayWatch::~DisplayWatch() {
    qInstallMessageHandler(previous);
    active = nullptr;
}

void DisplayWatch::started() {
    const QString startedOn = QGuiApplication::platformName();
    std::vector<HeldMessage> out;
    {
        const std::lock_guard lock(guard);
        if (const auto line =
                screenlessStart(startedOn, names, int(QGuiApplication::screens().size()), held))
            leave(*line);
        platform = startedOn;
        xConnection = applicationXConnection();
        starting = false;
        out.swap(held);
    }
    for (const HeldMessage& message : out)
        previous(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.data()),
                 message.text);
    qCDebug(displayLog).noquote() << "started on" << displayOf(startedOn, names)
                                  << QStringLiteral("(Qt platform plugin \"%1\")").arg(startedOn);
}

// The program's own look at the connection: the X one says whether it has failed; the
// compositor is asked only when Qt is about to end the program anyway.
bool DisplayWatch::connectionBroken(QtMsgType type) const {
    if (xConnection)
        return xConnectionFailed(xConnection);
    if (type == QtFatalMsg && platform.startsWith(QLatin1String("wayland")))
        return compositorGone(names.wayland);
    return false;
}

void DisplayWatch::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!active)
        return;
    DisplayWatch& watch = *active;
    {
        const std::lock_guard lock(watch.guard);
        if (watch.starting) {
            if (type == QtFatalMsg)
                leave(startFailure(watch.tried, watch.names, watch.held, text));
            watch.held.push_back({type, QByteArray(context.category), text});
            return;
        }
    }
    if (const auto line =
            runFailure(watch.platform, watch.names, text, watch.connectionBroken(type)))
        leave(*line);
    watch.previous(type, context, text);
}

void DisplayWatch::leave(const QString& line) {
    // Qt's threads can each see the display go: the first says so, the others wait for the end.
    static std::mutex leaving;
    leaving.lock();
    // Written past the message handlers and stdio: the handlers hold a lock of their own while
    // they run, and another thread may hold stdio's.
    writeErrorLine("korvelin: " + printable(line).toLocal8Bit().toStdString() + "\n");
    // Nothing is left to save, and the teardown is what fails under a display that has gone.
    std::_Exit(1);
}
