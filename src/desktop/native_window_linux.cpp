#include "native_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtMath>

#include "xcb_reply.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace {

enum Atom {
    supportingWmCheck,
    supported,
    requestFrameExtents,
    frameExtents,
    desktopFile,
    utf8String,
    startupIdAtom,
    wmState,
    skipTaskBar,
    skipPager,
    atomCount
};

std::array<xcb_atom_t, atomCount> internAtoms(xcb_connection_t* connection) {
    return internAtoms<atomCount>(
        connection,
        {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
         "_NET_FRAME_EXTENTS", "_KDE_NET_WM_DESKTOP_FILE", "UTF8_STRING", "_NET_STARTUP_ID",
         "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t name) {
    const auto reply = property(connection, window, name, XCB_ATOM_WINDOW, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Qt takes the launcher's startup id out of the environment as it connects to the display, so
// it is read before main() runs.
const std::string launchStartupId = [] {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    return id ? std::string(id) : std::string();
}();

// A window manager is running, not merely one that left its properties behind, and it says it
// answers the request.
bool windowManagerAnswers(xcb_connection_t* connection, xcb_window_t root,
                          const std::array<xcb_atom_t, atomCount>& atoms) {
    const auto check = windowProperty(connection, root, atoms[supportingWmCheck]);
    if (!check || windowProperty(connection, *check, atoms[supportingWmCheck]) != check)
        return false;
    const auto list = property(connection, root, atoms[supported], XCB_ATOM_ATOM, 4096);
    if (!list || list->format != 32)
        return false;
    const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    const auto* end = begin + xcb_get_property_value_length(list.get()) / 4;
    return std::find(begin, end, atoms[requestFrameExtents]) != end;
}

std::optional<QMargins> readFrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name) {
    const auto reply = property(connection, window, name, XCB_ATOM_CARDINAL, 4);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// Qt's X11 connection, or none off X11.
xcb_connection_t* x11Connection() {
    // Qt's offscreen platform answers as an X11 application too, with no connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
        return nullptr;
    return x11->connection();
}

// The X11 connection and the window, made now if need be (unmapped), or none off X11.
std::optional<std::pair<xcb_connection_t*, xcb_window_t>> nativeWindow(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    return std::pair(connection, xcb_window_t(window.winId()));
}

// The extents in the window's own pixels, rounded up, so that a window placed by them never has
// its frame off the screen.
QMargins inWindowPixels(const QMargins& extents, const QWidget& window) {
    const qreal ratio = window.devicePixelRatioF();
    return QMargins(qCeil(extents.left() / ratio), qCeil(extents.top() / ratio),
                    qCeil(extents.right() / ratio), qCeil(extents.bottom() / ratio));
}

} // namespace

std::optional<QMargins> frameExtentsBeforeMap(QWidget& window) {
    // The native window is made now, unmapped, with the size and decorations it will have.
    const auto native = nativeWindow(window);
    if (!native)
        return std::nullopt;
    const auto [connection, id] = *native;
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return std::nullopt;
    const auto atoms = internAtoms(connection);
    if (!windowManagerAnswers(connection, tree->root, atoms))
        return std::nullopt;

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atoms[requestFrameExtents];
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    // The answer is a property the window manager sets on the window, usually within a
    // millisecond. It is read rather than waited for as an event: waiting would run the event
    // loop, and with it other handlers, in the middle of this one.
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 100ms;
    do {
        if (const auto extents = readFrameExtents(connection, id, atoms[frameExtents]))
            return inWindowPixels(*extents, window);
        std::this_thread::sleep_for(200us);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<QMargins> frameExtentsNow(const QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!connection || !id)
        return std::nullopt;
    const auto extents = readFrameExtents(connection, id, internAtoms(connection)[frameExtents]);
    if (!extents)
        return std::nullopt;
    return inWindowPixels(*extents, window);
}

void nameDesktopEntry(QWidget& window) {
    const auto native = nativeWindow(window);
    if (!native)
        return;
    const auto [connection, id] = *native;
    const QByteArray entry = QGuiApplication::desktopFileName().toUtf8();
    const auto atoms = internAtoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[desktopFile],
                        atoms[utf8String], 8, uint32_t(entry.size()), entry.constData());
    xcb_flush(connection);
}

void carryStartupId(QWidget& window) {
    const auto native = nativeWindow(window);
    if (!native || launchStartupId.empty())
        return;
    const auto [connection, id] = *native;
    const auto atoms = internAtoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[startupIdAtom],
                        atoms[utf8String], 8, uint32_t(launchStartupId.size()),
                        launchStartupId.data());
    xcb_flush(connection);
}

void keepOutOfTaskBar(QWidget& window) {
    const auto native = nativeWindow(window);
    if (!native)
        return;
    const auto [connection, id] = *native;
    const auto atoms = internAtoms(connection);
    // Qt keeps the states it does not manage itself when it maps the window.
    const std::array<xcb_atom_t, 2> states{atoms[skipTaskBar], atoms[skipPager]};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atoms[wmState], XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(connection);
}
