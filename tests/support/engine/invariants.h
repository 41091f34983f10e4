#pragma once

#include "game_rig.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a window shows of the board at one moment.
struct ShownBoard {
    std::array<Rgb, Game::squareCount> squares;
    std::string status;
    std::string rating;
};

// The promises that hold at every moment, whatever window or clock the game runs on: the
// counters stay inside the sequence, the board shows only its table's colours and the game's own
// texts, and the timers hold a set of intervals that some speed gives. Each broken one is
// returned as one line.
std::vector<std::string> brokenPromises(const Game& game, const ShownBoard& board);

// Whether the six intervals are the start-up or the change set of some speed from 1 to 20, and
// how they read in a report.
bool isSomeSpeedsSet(const Intervals& intervals);
std::string shownIntervals(const Intervals& intervals);

// The same promises for a single colour or text, as a log of changes holds them.
bool isOwnColour(int square, Rgb colour);
bool isStatusText(std::string_view text);
bool isRatingText(std::string_view text);

// What the game promises at every moment, checked on a rig: the promises above, and the speed
// box holds the player's text or "5".
//
// The player's typing and the passing of time go through the checker, so that it knows which
// speed text is the player's and can check after every single tick, not only after a long wait.
class InvariantChecker {
public:
    explicit InvariantChecker(GameRig& rig) : rig(rig) {}

    // Checks the rig now and every board change logged since the last check. Each broken
    // promise is added to violations() as one line that starts with the virtual time.
    void check();
    const std::vector<std::string>& violations() const { return found; }

    void type(const std::string& text);
    // Like the clock's own, each with a check after every tick. They stop at the first tick
    // that breaks a promise.
    void advance(std::int64_t milliseconds);
    bool fireNext();
    // The time the turn opens, or -1 if it does not open within the limit.
    std::int64_t runToTurn(std::int64_t limit = 600'000);

    // Drops the part of the board's log already checked, so a long run keeps a short log.
    void dropCheckedChanges();

private:
    void fail(const std::string& what);

    GameRig& rig;
    std::string playerSpeed = "5";
    std::string expectedSpeed = "5";
    std::size_t checkedChanges = 0;
    std::vector<std::string> found;
};
