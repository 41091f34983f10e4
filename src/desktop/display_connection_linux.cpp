/*
 * Looks at the display connection directly, without relying on Qt's messages. The X side asks xcb
 * about the connection Qt already holds, while the Wayland side probes the compositor's socket
 * with a short-lived one of its own. A probe that settles nothing counts as the compositor still
 * being there.
 */
#include "display_connection.h"

#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

void* applicationXConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool xConnectionFailed(void* connection) {
    return xcb_connection_has_error(static_cast<xcb_connection_t*>(connection)) != 0;
}

bool compositorGone(const QString& display) {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return false;
    const QString path = display.startsWith(QLatin1Char('/'))
                             ? display
                             : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + display;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero, so a name that exactly fills sun_path is turned
    // away too.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    // Other errors prove nothing: a full backlog, for one, gives EAGAIN on this non-blocking
    // socket. errno is read before close, which may change it.
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        (errno == ECONNREFUSED || errno == ENOENT);
    ::close(probe);
    return refused;
}
