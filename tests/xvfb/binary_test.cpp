/*
 * Starts the built game as a separate process and tests it only from outside, through the X
 * screen. The fixture finds the window with xdotool and keeps its position and size, which later
 * turn window coordinates into screen coordinates for clicks and screenshots. The test compares
 * pixels at the four square centres with the colour table, first at rest, then while polling for a
 * flash after a restart.
 */
#include "colour_table.h"
#include "process_ending.h"
#include "xdotool.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

class RunningProgram : public testing::Test {
protected:
    void SetUp() override {
        program.setProgram(QStringLiteral(KORVELIN_BINARY));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        const auto id = xdotool::run({"search", "--sync", "--onlyvisible", "--name", "^Korvelin$"});
        ASSERT_TRUE(id) << "the window did not appear";
        // A search can print several ids, one a line; the first is taken.
        window = id->section('\n', 0, 0);
        const auto geometry = xdotool::run({"getwindowgeometry", "--shell", window});
        ASSERT_TRUE(geometry);
        for (const QString& line : geometry->split('\n')) {
            const QString key = line.section('=', 0, 0), value = line.section('=', 1);
            if (key == "X")
                origin.setX(value.toInt());
            else if (key == "Y")
                origin.setY(value.toInt());
            else if (key == "WIDTH")
                size.setWidth(value.toInt());
            else if (key == "HEIGHT")
                size.setHeight(value.toInt());
        }
    }

    // GoogleTest calls this even when an assertion in SetUp failed, so a started program is still
    // ended.
    void TearDown() override { endProcess(program, 5000); }

    // Window 0 is the whole screen, so this cuts out the rectangle measured in SetUp; a window
    // moved since then would be missed.
    QImage screenshot() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), size.width(), size.height())
            .toImage();
    }

    // The colour at the middle of each square, read off the screen.
    std::array<QRgb, 4> squareColours() const {
        // Relative to the window's top left: top, right, bottom, left, which must match the square
        // numbers given to the colour table.
        static constexpr std::array<QPoint, 4> centres{
            {{208, 68}, {320, 172}, {208, 276}, {96, 172}}};
        const QImage shot = screenshot();
        std::array<QRgb, 4> colours{};
        for (std::size_t i = 0; i < 4; ++i)
            colours[i] = shot.pixel(centres[i]) & 0xffffff;
        return colours;
    }

    void clickAt(int x, int y) {
        // A failure here leaves only this function; the calling test runs on.
        ASSERT_TRUE(xdotool::run({"mousemove", "--sync", QString::number(origin.x() + x),
                                  QString::number(origin.y() + y), "click", "1"}));
    }

    QProcess program;
    QString window;
    QPoint origin;
    QSize size;
};

TEST_F(RunningProgram, ShowsTheBoardCentredAndFlashesAfterRestart) {
    EXPECT_EQ(size, QSize(425, 371));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The slack absorbs integer halving: 425 / 2 gives 212.
    EXPECT_NEAR(origin.x() + size.width() / 2, screen.center().x(), 2);
    EXPECT_NEAR(origin.y() + size.height() / 2, screen.center().y(), 2);

    std::array<QRgb, 4> dim{};
    std::array<QRgb, 4> lit{};
    for (int square = 0; square < 4; ++square) {
        dim[square] = packed(dimColour(square));
        lit[square] = packed(litColour(square));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return squareColours() == dim; }, 5000))
        << "the squares are not drawn dim";

    clickAt(184 + 24, 152 + 20); // "Restart"
    // With the flash due at 840 ms, about 540 ms remain for polling to begin.
    QTest::qWait(300);           // the opening chase is over by then
    // The first flash comes 840 ms after the restart at the start-up speed, lit for 105 ms.
    int flashed = -1;
    QElapsedTimer waited;
    waited.start();
    // Polls without pausing, since a gap longer than the 105 ms flash could miss it; after 3
    // seconds flashed stays -1.
    while (flashed < 0 && waited.elapsed() < 3000) {
        const auto shown = squareColours();
        for (int square = 0; square < 4; ++square)
            if (shown[square] == lit[square])
                flashed = square;
    }
    EXPECT_GE(flashed, 0) << "no square flashed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return squareColours() == dim; }, 2000))
        << "the flash did not go dark";
}

} // namespace
