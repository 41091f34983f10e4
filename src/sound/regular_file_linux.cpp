#include "regular_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor closes with it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

} // namespace

// The path is opened once, without blocking (a FIFO would wait for a writer, a device for its
// hardware), and everything after that asks the descriptor: whatever is swapped in for the path
// meanwhile is never read.
std::optional<QByteArray> readRegularFile(const QString& path, QString& problem) {
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        const int error = errno;
        problem = error == ENOENT
                      ? QStringLiteral("the file does not exist")
                      : QStringLiteral("cannot open it: %1").arg(qt_error_string(error));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        problem = QStringLiteral("cannot read it: %1").arg(qt_error_string(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    if (info.st_size > WavFile::maxFileSize) {
        problem = tooLargeFile(info.st_size);
        return std::nullopt;
    }
    // Room for what it holds and a byte more, to see whether it has grown since it was measured;
    // if it has, never more than one byte past the limit.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > WavFile::maxFileSize)
                break;
            bytes.resize(WavFile::maxFileSize + 1);
        }
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            problem = QStringLiteral("cannot read it: %1").arg(qt_error_string(errno));
            return std::nullopt;
        }
        filled += count;
    }
    if (filled > WavFile::maxFileSize) {
        problem = tooLargeFile(filled);
        return std::nullopt;
    }
    bytes.truncate(filled);
    return bytes;
}
