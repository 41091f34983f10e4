/*
 * Plays a board with mouse events and judges it by what its repaints show. After start() clicks
 * Restart, control alternates on the event loop: onShown() follows the playback repaint by repaint
 * until the turn opens, then the reply timer drives reply() through the sequence. Both work on the
 * same level number and counts of flashes and light-offs shown, which the last press of a level
 * resets for the next playback. A run ends by calling finished(), after the last reply or from
 * fail().
 */
#include "playthrough.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

// How long past its ideal moment a turn may open before the board is taken to be stuck.
constexpr int turnPatience = 2000;

std::vector<QWidget*> shownWidgets(PlayedBoard& board) {
    std::vector<QWidget*> widgets{&board.statusLabel()};
    for (int square = 0; square < 4; ++square)
        widgets.push_back(&board.square(square));
    return widgets;
}

// The mouse events go to the QWindow, so the point must be in the window's coordinates, not the
// widget's own.
QPoint centreIn(QWidget& window, QWidget& widget) {
    return widget.mapTo(&window, widget.rect().center());
}

long long nanosecondsOf(Playthrough::Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

const char* nameOf(Playthrough::Kind kind) {
    switch (kind) {
    case Playthrough::Kind::Flash:
        return "flash";
    case Playthrough::Kind::LightOff:
        return "light-off";
    case Playthrough::Kind::Turn:
        return "turn";
    }
    return "?";
}

} // namespace

Playthrough::Playthrough(PlayedBoard& board, int levels, std::function<void()> finished)
    : board(board), watch(board.window(), shownWidgets(board),
                          [this](Clock::time_point at, const std::vector<QWidget*>& painted) {
                              onShown(at, painted);
                          }),
      finished(std::move(finished)), levels(levels) {
    // A coarse timer may be off by about 5 %, which would make the gaps between presses uneven.
    replies.setTimerType(Qt::PreciseTimer);
    replies.setInterval(replyGap);
    QObject::connect(&replies, &QTimer::timeout, &replies, [this] { reply(); });
    watchdog.setTimerType(Qt::PreciseTimer);
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [this] {
        fail("level " + std::to_string(level) + ": the turn did not open");
    });
}

void Playthrough::start() {
    level = 1;
    // A widget has no window handle until its native window is created, so the window must exist
    // before start().
    QWindow* handle = board.window().windowHandle();
    const QPoint at = centreIn(board.window(), board.restartButton());
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // The button acts on the release: that is the click that starts the playback.
    levelStart = firstClick = Clock::now();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    paced = board.intervals();
    // With a delay of 500, flash 400 and light-off 200, level 1 gets 500 + 400 + 200 + 2000 = 3100
    // ms for its turn to open.
    watchdog.start(paced.delay + level * paced.flash + paced.lightOff + turnPatience);
}

void Playthrough::onShown(Clock::time_point at, const std::vector<QWidget*>& painted) {
    if (done)
        return;
    const auto drawn = [&](QWidget& widget) {
        return std::find(painted.begin(), painted.end(), &widget) != painted.end();
    };
    // Drawn and lit are both needed: the board can count a square as lit before the repaint that
    // shows it.
    if (pendingSquare >= 0 && drawn(board.square(pendingSquare)) && board.isLit(pendingSquare)) {
        pressToShown.push_back(at - pressedAt);
        pendingSquare = -1;
    }
    // No flash yet: the chase after Restart, or the light-off of the level's last reply.
    const int flash = board.flashCount();
    if (flash < 1)
        return;
    const int square = board.sequenceAt(flash);
    // Flashes are looked for only while input is closed, so a square lit by the player's own press
    // is not taken for one.
    if (!board.inputOpen() && flash > flashesShown) {
        for (int other = 0; other < 4; ++other)
            if (other != square && drawn(board.square(other)) && board.isLit(other))
                return fail("level " + std::to_string(level) + ": flash " + std::to_string(flash) +
                            " lit the wrong square");
        if (drawn(board.square(square)) && board.isLit(square)) {
            // If flash 2 was the last one seen and the board is now at 4, flash 3 was never drawn
            // lit.
            if (flash != flashesShown + 1)
                return fail("level " + std::to_string(level) + ": flash " +
                            std::to_string(flashesShown + 1) + " never reached the screen");
            record(Kind::Flash, flash, at);
            flashesShown = flash;
        }
    } else if (flash == flashesShown && lightOffsShown == flash - 1 &&
               drawn(board.square(square)) && !board.isLit(square)) {
        record(Kind::LightOff, flash, at);
        lightOffsShown = flash;
    }
    // Tested after the light-off, so one repaint may show both the last light-off and the turn.
    if (!turnSeen && drawn(board.statusLabel()) && board.turnShown()) {
        if (lightOffsShown != level)
            return fail("level " + std::to_string(level) +
                        ": the turn opened before the last light-off");
        record(Kind::Turn, level, at);
        turnSeen = true;
        openTurn();
    }
}

void Playthrough::record(Kind kind, int flash, Clock::time_point at) {
    // With a delay of 500, flash 400 and light-off 200, flash 3 is due at 500 + 1200 = 1700 ms and
    // its light-off at 1900. A turn is recorded with the level as its flash, so it is due together
    // with the last light-off.
    const int ideal =
        paced.delay + flash * paced.flash + (kind == Kind::Flash ? 0 : paced.lightOff);
    seen.push_back({kind, level, flash, levelStart + std::chrono::milliseconds(ideal), at});
}

void Playthrough::openTurn() {
    watchdog.stop();
    replyCount = 0;
    replies.start();
}

void Playthrough::reply() {
    ++replyCount;
    const int square = board.sequenceAt(replyCount);
    const bool completes = replyCount == level;
    const bool last = completes && level == levels;
    if (completes)
        replies.stop();
    // A square still lit from an earlier press cannot show this one.
    pendingSquare = board.isLit(square) ? -1 : square;
    // The level and its counts move on before the press goes out, so a repaint the press causes is
    // already judged against the new playback.
    if (completes && !last) {
        ++level;
        flashesShown = lightOffsShown = 0;
        turnSeen = false;
    }
    // Taken before the press is sent, so the response includes the board's handling of it.
    pressedAt = Clock::now();
    if (completes)
        levelStart = pressedAt;
    press(board.square(square));
    if (last) {
        done = true;
        finished();
    } else if (completes) {
        paced = board.intervals();
        watchdog.start(paced.delay + level * paced.flash + paced.lightOff + turnPatience);
    }
}

void Playthrough::press(QWidget& widget) {
    QWindow* handle = board.window().windowHandle();
    const QPoint at = centreIn(board.window(), widget);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
}

// Only the first fault is kept. Setting done before finished() makes onShown() ignore repaints
// that come later.
void Playthrough::fail(const std::string& why) {
    if (done)
        return;
    fault = why;
    done = true;
    replies.stop();
    watchdog.stop();
    finished();
}

void Playthrough::print() const {
    for (const Event& event : seen)
        std::printf("event %s %d %d %lld %lld\n", nameOf(event.kind), event.level, event.flash,
                    nanosecondsOf(event.ideal.time_since_epoch()),
                    nanosecondsOf(event.shown.time_since_epoch()));
    for (const Clock::duration response : pressToShown)
        std::printf("response %lld\n", nanosecondsOf(response));
    if (!fault.empty())
        std::printf("problem %s\n", fault.c_str());
}
