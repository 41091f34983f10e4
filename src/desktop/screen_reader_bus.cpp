#include "screen_reader_bus.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(screenReaderLog, "korvelin.accessibility", QtWarningMsg)

namespace {

using Clock = std::chrono::steady_clock;

// How long the buses together may take to answer. A bus that is there answers within a few
// milliseconds, even on a busy machine; past this the first frame would be late.
constexpr std::chrono::milliseconds patience{1000};

// Where a D-Bus message is too big for a question this short, the peer is no bus.
constexpr std::size_t largestReply = 1 << 16;

enum class Answer { answered, silent, absent };

struct Asked {
    Answer answer = Answer::absent;
    // The screen reader's bus, as the session bus names it; empty where none is registered.
    std::string screenReaderBus;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value of a D-Bus address, its %XX escapes undone.
std::string unescaped(std::string_view value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            plain += char(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The socket of the first unix:path= or unix:abstract= address in a D-Bus address list, which
// is what libdbus connects to first; nothing where the list has neither.
std::optional<std::pair<sockaddr_un, socklen_t>> socketOf(std::string_view list) {
    while (!list.empty()) {
        const std::string_view entry = list.substr(0, list.find(';'));
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
        if (entry.substr(0, 5) != "unix:")
            continue;
        std::string_view keys = entry.substr(5);
        while (!keys.empty()) {
            const std::string_view pair = keys.substr(0, keys.find(','));
            keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
            const bool abstract = pair.substr(0, 9) == "abstract=";
            if (!abstract && pair.substr(0, 5) != "path=")
                continue;
            const std::string path = unescaped(pair.substr(pair.find('=') + 1));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::size_t offset = abstract ? 1 : 0;
            if (path.size() + offset >= sizeof address.sun_path)
                continue;
            std::memcpy(address.sun_path + offset, path.data(), path.size());
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                          (abstract ? 0 : 1));
            return std::pair{address, length};
        }
    }
    return std::nullopt;
}

bool waitFor(int socket, short event, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watched{socket, event, 0};
        const int ready = poll(&watched, 1, int(left));
        if (ready > 0)
            return (watched.revents & event) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (!waitFor(socket, POLLOUT, deadline))
            return false;
        const auto sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(std::size_t(sent));
    }
    return true;
}

// Adds what the peer has sent; false once it has closed, failed or said nothing by the deadline.
bool receive(int socket, std::string& into, Clock::time_point deadline) {
    for (;;) {
        if (!waitFor(socket, POLLIN, deadline))
            return false;
        char chunk[4096];
        const auto got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        into.append(chunk, std::size_t(got));
        return true;
    }
}

void putUint32(std::string& message, std::uint32_t value) {
    while (message.size() % 4)
        message += '\0';
    for (int shift = 0; shift < 32; shift += 8)
        message += char((value >> shift) & 0xff);
}

// A method call in D-Bus's little-endian wire form, with no arguments.
std::string methodCall(std::uint32_t serial, std::string_view path, std::string_view interface,
                       std::string_view member, std::string_view destination) {
    constexpr char methodCallType = 1;
    // Asks the bus not to start a service that is not running: the game only wants to know.
    constexpr char noAutoStart = 2;
    std::string message{'l', methodCallType, noAutoStart, 1};
    putUint32(message, 0);
    putUint32(message, serial);
    putUint32(message, 0);
    const auto field = [&message](char code, char type, std::string_view value) {
        while (message.size() % 8)
            message += '\0';
        message += code;
        message += '\1';
        message += type;
        message += '\0';
        putUint32(message, std::uint32_t(value.size()));
        message += value;
        message += '\0';
    };
    field(1, 'o', path);
    field(2, 's', interface);
    field(3, 's', member);
    field(6, 's', destination);
    const auto fields = std::uint32_t(message.size() - 16);
    for (int i = 0; i < 4; ++i)
        message[std::size_t(12 + i)] = char((fields >> (8 * i)) & 0xff);
    while (message.size() % 8)
        message += '\0';
    return message;
}

struct Reply {
    int type = 0;
    std::uint32_t replySerial = 0;
    std::string signature;
    std::string body;
};

// Takes the first whole message off the front of what has arrived. Nothing while it is not all
// there; a reply of type 0 where what arrived is no D-Bus message.
std::optional<Reply> takeMessage(std::string& arrived) {
    if (arrived.size() < 16)
        return std::nullopt;
    const bool bigEndian = arrived[0] == 'B';
    const auto uint32At = [&arrived, bigEndian](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = std::uint32_t(std::uint8_t(arrived[at + std::size_t(i)]));
            value |= byte << (bigEndian ? 8 * (3 - i) : 8 * i);
        }
        return value;
    };
    const std::size_t bodySize = uint32At(4);
    const std::size_t headerEnd = 16 + std::size_t(uint32At(12));
    const std::size_t bodyStart = (headerEnd + 7) / 8 * 8;
    if (bodySize > largestReply || headerEnd > largestReply)
        return Reply{};
    if (arrived.size() < bodyStart + bodySize)
        return std::nullopt;
    Reply reply;
    reply.type = arrived[1];
    std::size_t at = 16;
    while (at < headerEnd) {
        at = (at + 7) / 8 * 8;
        if (at + 4 > headerEnd)
            return Reply{};
        const char code = arrived[at];
        const std::size_t signatureSize = std::uint8_t(arrived[at + 1]);
        const char type = arrived[at + 2];
        at += 3 + signatureSize;
        if (type == 'u') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > headerEnd)
                return Reply{};
            if (code == 5)
                reply.replySerial = uint32At(at);
            at += 4;
        } else if (type == 's' || type == 'o') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > headerEnd)
                return Reply{};
            at += 4 + uint32At(at) + 1;
        } else if (type == 'g') {
            const std::size_t size = std::uint8_t(arrived[at]);
            if (at + size + 2 > headerEnd)
                return Reply{};
            if (code == 8)
                reply.signature = arrived.substr(at + 1, size);
            at += size + 2;
        } else {
            return Reply{};
        }
    }
    if (reply.signature == "s" && bodySize >= 4) {
        const std::size_t size = uint32At(bodyStart);
        if (size + 4 < bodySize)
            reply.body = arrived.substr(bodyStart + 4, size);
    }
    arrived.erase(0, bodyStart + bodySize);
    return reply;
}

// Does the bus at this address answer: does it get through the first step of the handshake
// with this client and, on the session bus, say where the screen reader's bus is?
Asked ask(std::string_view address, bool sessionBus, Clock::time_point deadline) {
    const auto target = socketOf(address);
    // A bus of another kind (tcp:, say) is left to Qt untried.
    if (!target)
        return {Answer::answered, {}};
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return {};
    Asked asked{Answer::silent, {}};
    const auto result = [&] {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&target->first), target->second) !=
            0) {
            // A full queue of connections nobody accepts is a bus that does not answer; no
            // socket there, or nobody listening, is no bus.
            if (errno != EAGAIN && errno != EINPROGRESS)
                return Answer::absent;
            if (!waitFor(socket, POLLOUT, deadline))
                return Answer::silent;
        }
        std::string hello = std::string(1, '\0') + "AUTH EXTERNAL ";
        for (const char digit : std::to_string(getuid())) {
            constexpr char hex[] = "0123456789abcdef";
            hello += hex[(digit >> 4) & 0xf];
            hello += hex[digit & 0xf];
        }
        hello += "\r\n";
        if (!sendAll(socket, hello, deadline))
            return Answer::silent;
        std::string arrived;
        while (arrived.find("\r\n") == std::string::npos)
            if (!receive(socket, arrived, deadline))
                return Answer::silent;
        // Refused, it still answered; Qt's own attempt ends as quickly.
        if (!sessionBus || arrived.substr(0, 3) != "OK ")
            return Answer::answered;
        arrived.clear();
        const std::string questions =
            "BEGIN\r\n" +
            methodCall(1, "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello",
                       "org.freedesktop.DBus") +
            methodCall(2, "/org/a11y/bus", "org.a11y.Bus", "GetAddress", "org.a11y.Bus");
        if (!sendAll(socket, questions, deadline))
            return Answer::silent;
        for (;;) {
            while (const auto reply = takeMessage(arrived)) {
                constexpr int methodReturn = 2;
                constexpr int error = 3;
                if (reply->type == 0)
                    return Answer::answered;
                if (reply->replySerial != 2 ||
                    (reply->type != methodReturn && reply->type != error))
                    continue;
                if (reply->type == methodReturn)
                    asked.screenReaderBus = reply->body;
                return Answer::answered;
            }
            if (!receive(socket, arrived, deadline))
                return Answer::silent;
        }
    }();
    ::close(socket);
    asked.answer = result;
    return asked;
}

// The session bus as libdbus finds it once autolaunching is ruled out.
std::string sessionBusAddress() {
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named)
        return named;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::string("unix:path=") + runtime + "/bus" : std::string();
}

bool anyBusSilent() {
    const auto deadline = Clock::now() + patience;
    // Named in the environment, the screen reader's bus is the only one Qt's bridge joins.
    if (const char* direct = std::getenv("AT_SPI_BUS_ADDRESS"); direct && *direct)
        return ask(direct, false, deadline).answer == Answer::silent;
    const std::string session = sessionBusAddress();
    if (session.empty())
        return false;
    const Asked asked = ask(session, true, deadline);
    if (asked.answer != Answer::answered || asked.screenReaderBus.empty())
        return asked.answer == Answer::silent;
    return ask(asked.screenReaderBus, false, deadline).answer == Answer::silent;
}

} // namespace

void sayScreenReaderBusSilent() {
    qCWarning(screenReaderLog,
              "the screen reader's bus does not answer; the game goes on without a screen reader");
}

void hideSilentScreenReaderBuses() {
    if (!anyBusSilent())
        return;
    sayScreenReaderBusSilent();
    // An address of no known kind, which libdbus refuses at once: the bridge finds no bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
}
