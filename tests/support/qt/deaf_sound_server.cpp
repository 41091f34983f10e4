/*
 * Listens on a unix socket in a temporary directory and never calls accept(), which leaves each
 * client waiting in the kernel's queue. The destructor closes the socket before the directory is
 * removed with its file.
 */
#include "deaf_sound_server.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

DeafSoundServer::DeafSoundServer() = default;

DeafSoundServer::~DeafSoundServer() {
    if (listener >= 0)
        ::close(listener);
}

bool DeafSoundServer::start() {
    const QByteArray path = QFile::encodeName(directory.filePath("native"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below leaves the last byte to
    // the zero that ends the string.
    if (!directory.isValid() || path.size() >= qsizetype(sizeof address.sun_path)) {
        problem = QStringLiteral("no short enough temporary path for a socket");
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Room for every attempt a client makes while a test runs.
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 128) != 0) {
        problem = QStringLiteral("cannot listen at %1: %2")
                      .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}
