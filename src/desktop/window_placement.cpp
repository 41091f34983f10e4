#include "window_placement.h"

#include "native_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// Set on a window centred before its frame was known.
constexpr char centredWithoutFrame[] = "korvelinCentredWithoutFrame";

// Where a window's frame of that size goes to be centred in the area, its top-left corner kept
// in it.
QPoint centredFrame(const QRect& area, const QSize& frame) {
    QRect seen(QPoint(), frame);
    seen.moveCenter(area.center());
    return {std::max(seen.left(), area.left()), std::max(seen.top(), area.top())};
}

// The frame moved into the area as far as it fits, its top-left corner kept in it.
QRect keptIn(QRect frame, const QRect& area) {
    frame.moveLeft(std::max(std::min(frame.left(), area.right() + 1 - frame.width()), area.left()));
    frame.moveTop(std::max(std::min(frame.top(), area.bottom() + 1 - frame.height()), area.top()));
    return frame;
}

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect both = a & b;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Asked before the window is mapped, so that it appears in its place and never moves.
    const std::optional<QMargins> known = frameExtentsBeforeMap(window);
    const QMargins frame = known.value_or(QMargins());
    window.setProperty(centredWithoutFrame, !known);
    const QPoint corner = centredFrame(screen->availableGeometry(), window.size().grownBy(frame));
    // The window's own area is placed, not its frame: Qt knows nothing of the frame until the
    // window has been mapped.
    window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
}

std::optional<QPoint> centreAgainWithFrame(QWidget& window, const QMargins& frame) {
    if (!window.property(centredWithoutFrame).toBool())
        return std::nullopt;
    window.setProperty(centredWithoutFrame, false);
    const QScreen* screen = window.screen();
    if (!screen || frame.isNull())
        return std::nullopt;
    return centredFrame(screen->availableGeometry(), window.size().grownBy(frame)) +
           QPoint(frame.left(), frame.top());
}

void placeBeside(QWidget& window, const QWidget& other) {
    const QScreen* screen = other.screen();
    if (!screen || !other.isVisible()) {
        centreOnScreen(window);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect board = other.geometry();
    const std::optional<QMargins> otherExtents = frameExtentsNow(other);
    const QRect otherFrame =
        otherExtents ? board.marginsAdded(*otherExtents) : other.frameGeometry();
    // Where the window manager does not say, the frame is taken to be the other window's.
    const QMargins frame = frameExtentsBeforeMap(window).value_or(
        QMargins(board.left() - otherFrame.left(), board.top() - otherFrame.top(),
                 otherFrame.right() - board.right(), otherFrame.bottom() - board.bottom()));
    const QSize size = window.size().grownBy(frame);
    const int top = std::clamp(otherFrame.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - size.height()));
    const QRect right(QPoint(otherFrame.right() + 1, top), size);
    const QRect left(QPoint(otherFrame.left() - size.width(), top), size);
    QRect chosen;
    if (area.contains(right))
        chosen = right;
    else if (area.contains(left))
        chosen = left;
    else {
        // The area covered is its width across the other's times its height across it, each
        // least at an edge of the screen or beside the other: each such corner is tried, level
        // with the other first.
        const std::array lefts{right.left(), left.left(), area.left(),
                               area.right() + 1 - size.width(), otherFrame.left()};
        const std::array tops{top, otherFrame.bottom() + 1, otherFrame.top() - size.height(),
                              area.top(), area.bottom() + 1 - size.height()};
        chosen = keptIn(right, area);
        for (const int y : tops)
            for (const int x : lefts)
                if (const QRect candidate = keptIn(QRect(QPoint(x, y), size), area);
                    overlap(candidate, board) < overlap(chosen, board))
                    chosen = candidate;
    }
    window.setGeometry(QRect(chosen.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}
