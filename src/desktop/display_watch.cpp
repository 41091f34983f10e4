#include "display_watch.h"

#include "diagnostics.h"
#include "display_log.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#if defined(KORVELIN_XCB)
#include <xcb/xcb.h>
#endif
#if defined(Q_OS_UNIX)
#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Whether the Wayland compositor has gone: its socket, as the client library finds it, no
// longer takes a connection. Unknown (a socket handed over in WAYLAND_SOCKET) counts as there.
bool compositorGone(const QString& display) {
#if defined(Q_OS_UNIX)
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return false;
    const QString path = display.startsWith(QLatin1Char('/'))
                             ? display
                             : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + display;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        (errno == ECONNREFUSED || errno == ENOENT);
    ::close(probe);
    return refused;
#else
    (void)display;
    return false;
#endif
}

} // namespace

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
#if defined(KORVELIN_XCB)
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xConnection = x11->connection();
#endif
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
#if defined(KORVELIN_XCB)
    if (xConnection)
        return xcb_connection_has_error(static_cast<xcb_connection_t*>(xConnection)) != 0;
#endif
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
