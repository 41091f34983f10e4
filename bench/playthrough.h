#pragma once

#include "paint_watch.h"
#include "played_board.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// A perfect player over a number of levels. It clicks Restart, watches every playback as it
// reaches the screen, and once the turn opens repeats the sequence, a press every replyGap ms;
// its last press starts the next playback. Every flash, light-off and turn opening is kept with
// its ideal time, counted from the click that started the playback, and so is the time from each
// press on a dim square to that square shown lit. Each counts when the widget that shows it has
// been drawn and flushed to the screen.
class Playthrough {
public:
    using Clock = PaintWatch::Clock;

    enum class Kind { Flash, LightOff, Turn };
    struct Event {
        Kind kind;
        int level;
        int flash;
        Clock::time_point ideal;
        Clock::time_point shown;
    };

    static constexpr int replyGap = 40;

    Playthrough(PlayedBoard& board, int levels, std::function<void()> finished);

    void start();

    const std::vector<Event>& events() const { return seen; }
    const std::vector<Clock::duration>& responses() const { return pressToShown; }
    // What went wrong, if the board did not behave as a perfect game should; empty otherwise.
    const std::string& problem() const { return fault; }
    Clock::time_point startedAt() const { return firstClick; }

    // Prints the events and responses, one a line, for the bench driver.
    void print() const;

private:
    void onShown(Clock::time_point at, const std::vector<QWidget*>& painted);
    void record(Kind kind, int flash, Clock::time_point at);
    void openTurn();
    void reply();
    void press(QWidget& widget);
    void fail(const std::string& why);

    PlayedBoard& board;
    PaintWatch watch;
    std::function<void()> finished;
    QTimer replies;
    QTimer watchdog;
    const int levels;

    int level = 0;
    int replyCount = 0;
    Clock::time_point levelStart;
    Clock::time_point firstClick;
    PlaybackIntervals paced;
    int flashesShown = 0;
    int lightOffsShown = 0;
    bool turnSeen = false;
    bool done = false;

    int pendingSquare = -1;
    Clock::time_point pressedAt;

    std::vector<Event> seen;
    std::vector<Clock::duration> pressToShown;
    std::string fault;
};
