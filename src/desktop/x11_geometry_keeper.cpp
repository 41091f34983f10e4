/*
 * X events about the window do no more than start a single-shot timer, and the pass it fires reads
 * the size, position and states from the server and asks for whatever differs to be put back.
 * Those requests bring new events and so another pass, until one finds nothing to correct and
 * returns. The remembered place and the elapsed timers carry what one pass learned to the next,
 * which lets a later pass tell a player's move from the window manager's. Sizes and places here
 * are in the server's pixels, so Qt's values are multiplied by the device pixel ratio first.
 */
#include "x11_geometry_keeper.h"

#include "window_placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <QtMath>

#include "xcb_reply.h"

#include <algorithm>
#include <vector>

namespace {

// A move this soon after a wrong size or state is the window manager's way back from it.
constexpr qint64 wayBackMs = 500;
// The window is put back at most this often.
constexpr qint64 frameMs = 16;
// How long weston is given to place a window maximized on its way out of full screen.
constexpr qint64 maximizedPlacedMs = 300;

} // namespace

X11GeometryKeeper::X11GeometryKeeper(QWidget& window) : QObject(&window), window(window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Returning here leaves connection null, so watching() answers false and the destructor has no
    // filter to remove.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    connection = x11->connection();
    // The names must stand in the order of enum Atom, because atoms is indexed by it.
    const auto found = internAtoms<atomCount>(
        x11->connection(),
        {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
         "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK",
         "_NET_WM_NAME", "UTF8_STRING"});
    std::copy(found.begin(), found.end(), atoms.begin());
    lookTimer.setSingleShot(true);
    connect(&lookTimer, &QTimer::timeout, this, &X11GeometryKeeper::look);
    qGuiApp->installNativeEventFilter(this);
}

X11GeometryKeeper::~X11GeometryKeeper() {
    if (connection)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11GeometryKeeper::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
    // internalWinId() gives 0 while there is no native window, where winId() would create one. The
    // filter sees the whole application's events, so each case compares ids.
    const auto id = xcb_window_t(window.internalWinId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client. Masking it off lets the ConfigureNotify
    // events that window managers send themselves through as well.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id)
            lookSoon();
        break;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id)
            lookSoon();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The frame's extents may arrive after the window is mapped, and look() needs them to
        // centre it again.
        if (change->window == id &&
            (change->atom == atoms[netWmState] || change->atom == atoms[frameExtents]))
            lookSoon();
        break;
    }
    default:
        break;
    }
    return false;
}

// Once the events now arriving have been handled, and not more often than once a frame.
void X11GeometryKeeper::lookSoon() {
    // A timer already running is not restarted, so a steady stream of events cannot keep putting
    // the look off.
    if (lookTimer.isActive())
        return;
    // 5 ms after a restore the wait is 11 ms; after 40 ms, or with no restore yet, it is 0 and the
    // timer fires once the event loop is reached again.
    const qint64 since = sinceRestore.isValid() ? sinceRestore.elapsed() : frameMs;
    lookTimer.start(int(std::max<qint64>(0, frameMs - since)));
}

void X11GeometryKeeper::look() {
    auto* x = static_cast<xcb_connection_t*>(connection);
    const auto id = xcb_window_t(window.internalWinId());
    if (!id || !window.isVisible())
        return;
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr));
    // Minimized windows are left alone.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry)
        return;
    // A window's own x and y are relative to its parent, which is the frame once a window manager
    // has put one round it, so the origin is translated to the root window.
    const ReplyPointer<xcb_translate_coordinates_reply_t> where(xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, id, geometry->root, 0, 0), nullptr));
    if (!where)
        return;
    const QPoint place(where->dst_x, where->dst_y);
    const qreal ratio = window.devicePixelRatioF();
    // The minimum size stands for the fixed size: 401 wide at a ratio of 1.5 gives 601.5, rounded
    // to 602.
    const QSize size(qRound(window.minimumWidth() * ratio), qRound(window.minimumHeight() * ratio));
    const bool wrongSize = QSize(geometry->width, geometry->height) != size;

    std::vector<xcb_atom_t> wrongStates;
    // The length of 64 counts 32-bit units, so up to 64 states are read. A window without the
    // property gives format 0 and is taken to have no state.
    if (const auto states = ::property(x, id, atoms[netWmState], XCB_ATOM_ATOM, 64);
        states && states->format == 32) {
        const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        for (const auto* state = begin;
             state != begin + xcb_get_property_value_length(states.get()) / 4; ++state)
            if (*state == atoms[fullScreen] || *state == atoms[maximizedVertically] ||
                *state == atoms[maximizedHorizontally])
                wrongStates.push_back(*state);
    }
    const bool fullScreenWrong =
        std::find(wrongStates.begin(), wrongStates.end(), atoms[fullScreen]) != wrongStates.end();
    const bool wrong = wrongSize || !wrongStates.empty();
    if (wrong)
        sinceWrong.start();
    // Each wrong pass restarts sinceWrong, so the 500 ms run from the last time the window was
    // seen wrong.
    const bool wayBack = sinceWrong.isValid() && sinceWrong.elapsed() < wayBackMs;
    // The first correct pass sets home. If the window is wrong at 0 ms and correct but elsewhere
    // at 120 ms, home stays and the code below moves the window back; the same move at 600 ms
    // becomes the new home.
    if (!wrong && (!home || (place != *home && !wayBack)))
        home = place;

    if (!wrong && home && *home == place) {
        if (const auto extents = ::property(x, id, atoms[frameExtents], XCB_ATOM_CARDINAL, 4);
            extents && extents->format == 32 &&
            xcb_get_property_value_length(extents.get()) == 16) {
            const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
            // The property lists left, right, top, bottom while QMargins takes left, top, right,
            // bottom, hence the order 0, 2, 1, 3. Rounding up keeps the frame from being counted
            // too small: 37 pixels at a ratio of 2 become 19.
            const QMargins frame(qCeil(sides[0] / ratio), qCeil(sides[2] / ratio),
                                 qCeil(sides[1] / ratio), qCeil(sides[3] / ratio));
            if (const auto centred = centreAgainWithFrame(window, frame))
                home = QPoint(qRound(centred->x() * ratio), qRound(centred->y() * ratio));
        }
        // Centring may just have changed home. If so, the pass goes on to move the window there,
        // otherwise there is nothing to do.
        if (*home == place)
            return;
    }
    // Taken back from maximized before weston has placed it so, the window would come back from
    // full screen as before.
    if (maximizedFrom && !fullScreenWrong && framePlace() == maximizedFrom &&
        sinceMaximized.elapsed() < maximizedPlacedMs) {
        // The frame has not moved since the window left full screen, so weston has not placed it
        // yet. Look again every 16 ms, for 300 ms at most.
        lookTimer.start(int(frameMs));
        return;
    }
    maximizedFrom.reset();
    if (sinceRestore.isValid() && sinceRestore.elapsed() < frameMs) {
        lookSoon();
        return;
    }
    sinceRestore.start();
    // The manager's name takes further round trips to the server, so it is asked for only when
    // something is wrong.
    const bool weston = wrong && underWeston();
    if (fullScreenWrong && weston) {
        // weston's shell puts a window back from full screen 32 px up and left of its place, as
        // the frame's shadow comes back round it, but not one that goes from full screen to
        // maximized, is placed so, and only then comes back.
        askState(geometry->root, false, atoms[fullScreen], 0);
        // The maximized state stays set for now. A later pass finds it among the wrong states and
        // removes it, once the frame has left the place noted here or the wait has run out.
        askState(geometry->root, true, atoms[maximizedVertically], atoms[maximizedHorizontally]);
        maximizedFrom = framePlace();
        sinceMaximized.start();
    } else {
        // One request carries two states at most, so three wrong ones take two requests, the
        // second with 0 in the empty place.
        for (std::size_t first = 0; first < wrongStates.size(); first += 2)
            askState(geometry->root, false, wrongStates[first],
                     first + 1 < wrongStates.size() ? wrongStates[first + 1] : 0);
    }
    if (wrongSize && wrongStates.empty() && weston) {
        askState(geometry->root, true, atoms[maximizedVertically], atoms[maximizedHorizontally]);
        askState(geometry->root, false, atoms[maximizedVertically], atoms[maximizedHorizontally]);
    }
    // The server reads the values in the order of the mask's bits: x, y, width, height. Place must
    // therefore go in before size, and without a home only the size is sent.
    std::vector<uint32_t> values;
    uint16_t mask = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    if (home) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values = {uint32_t(home->x()), uint32_t(home->y())};
    }
    values.push_back(uint32_t(size.width()));
    values.push_back(uint32_t(size.height()));
    xcb_configure_window(x, id, mask, values.data());
    // No reply is awaited after these requests, so without the flush they could stay in xcb's
    // buffer.
    xcb_flush(x);
}

// Where the window manager's frame round the window is, on the root window.
std::optional<QPoint> X11GeometryKeeper::framePlace() const {
    auto* x = static_cast<xcb_connection_t*>(connection);
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x, xcb_query_tree(x, xcb_window_t(window.internalWinId())), nullptr));
    // A parent that is the root means that no frame has been put round the window.
    if (!tree || tree->parent == tree->root)
        return std::nullopt;
    const ReplyPointer<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, tree->parent), nullptr));
    if (!frame)
        return std::nullopt;
    return QPoint(frame->x, frame->y);
}

// Follows _NET_SUPPORTING_WM_CHECK from the first screen's root to the manager's own window and
// compares the name found there. A missing or malformed property at either step counts as not
// weston.
bool X11GeometryKeeper::underWeston() const {
    auto* x = static_cast<xcb_connection_t*>(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto check = ::property(x, root, atoms[supportingWmCheck], XCB_ATOM_WINDOW, 1);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) != 4)
        return false;
    const auto manager = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    const auto name = ::property(x, manager, atoms[wmName], atoms[utf8String], 64);
    if (!name || name->format != 8)
        return false;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get())) == "Weston WM";
}

// A mapped window's states are the window manager's to change, so the request goes to the root
// window with the substructure masks, by which the manager receives it. second may be 0 when there
// is one state to change.
void X11GeometryKeeper::askState(std::uint32_t root, bool add, std::uint32_t first,
                                 std::uint32_t second) {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window.internalWinId());
    request.type = atoms[netWmState];
    request.data.data32[0] = add ? 1 : 0;
    request.data.data32[1] = first;
    request.data.data32[2] = second;
    request.data.data32[3] = 1; // Asked by the program itself.
    xcb_send_event(static_cast<xcb_connection_t*>(connection), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
}
