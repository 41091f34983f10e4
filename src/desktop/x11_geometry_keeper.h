#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>

class QWidget;

// Keeps a fixed-size window on X11 at its size, in its place and out of the maximized and
// full-screen states, whatever the window manager does: each time the window's geometry or
// _NET_WM_STATE changes, both are read from the X server and whatever is wrong is put back.
// Qt's own reports of the state are not enough: it reports a state only when it differs from the
// last one it reported, and some managers change the size and set no state at all.
//
// The window's place is where it was last seen as it should be. A move at the right size is the
// player's and becomes the new place, unless it comes within a moment of a wrong size or state:
// then it is the window manager's way back from that state, and is undone too, so that repeated
// round trips cannot walk the window across the screen. Should the window manager fight back,
// the window is put back at most once a frame. Where the window was centred before its frame was
// known, it is centred once more, frame included, as soon as the frame is known.
//
// weston's Xwayland maximizes a window from its title bar and its shortcut without setting any
// state on it, and ignores the window's own moves once it is mapped: there the maximized state
// is set and at once taken back, so that weston ends it and puts the window back itself. Out of
// full screen it goes by way of the maximized state, which is taken back once weston has placed
// the window maximized: straight out, weston would put it back 32 px up and left.
class X11GeometryKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches window, and is owned by it. Off X11 it does nothing.
    explicit X11GeometryKeeper(QWidget& window);
    ~X11GeometryKeeper() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether it watches the window: on X11 it takes wrong states back itself.
    bool watching() const { return connection != nullptr; }

private:
    enum Atom {
        netWmState,
        fullScreen,
        maximizedVertically,
        maximizedHorizontally,
        frameExtents,
        supportingWmCheck,
        wmName,
        utf8String,
        atomCount
    };

    void lookSoon();
    void look();
    bool underWeston() const;
    std::optional<QPoint> framePlace() const;
    void askState(std::uint32_t root, bool add, std::uint32_t first, std::uint32_t second);

    QWidget& window;
    void* connection = nullptr;
    std::array<std::uint32_t, atomCount> atoms{};
    QTimer lookTimer;
    QElapsedTimer sinceWrong;
    QElapsedTimer sinceRestore;
    std::optional<QPoint> home;
    // Under weston, where the frame was when the window was taken out of full screen by way of
    // the maximized state, and since when.
    std::optional<QPoint> maximizedFrom;
    QElapsedTimer sinceMaximized;
};
