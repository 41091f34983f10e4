/*
 * Polls the screen for the board's four squares at places computed from the window's size, which
 * holds only while the window is centred and has the size given below.
 */
#include "squares_on_screen.h"

#include "colour_table.h"
#include "screen_watch.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The window's size, and where its squares' centres stand in it.
constexpr QSize windowSize{425, 371};
constexpr std::array<QPoint, 4> squareCentres{{{208, 68}, {320, 172}, {208, 276}, {96, 172}}};

// On the 1280 by 1024 screen the corner comes to (427, 326), so the first square is looked for at
// (635, 394).
QPoint windowCorner() {
    QRect frame(QPoint(0, 0), windowSize);
    frame.moveCenter(QRect(0, 0, ScreenWatch::width, ScreenWatch::height).center());
    return frame.topLeft();
}

// All four centres must have their dim colour, so a single lit square makes this false.
bool squaresShown(const ScreenWatch& screen) {
    const QPoint corner = windowCorner();
    for (int square = 0; square < int(squareCentres.size()); ++square) {
        const QPoint at = corner + squareCentres[std::size_t(square)];
        if (screen.pixel(at.x(), at.y()) != packed(dimColour(square)))
            return false;
    }
    return true;
}

} // namespace

bool waitForSquares(const ScreenWatch& screen, bool shown, int milliseconds,
                    Clock::time_point* when) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < deadline) {
        if (squaresShown(screen) == shown) {
            // The clock is read after the pixels, so the time given can be a little late but not
            // early. On a timeout the caller's value is left untouched.
            if (when)
                *when = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}
