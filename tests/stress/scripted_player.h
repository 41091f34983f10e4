#pragma once

#include "intervals.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

class Form1;
class Game;

// A player at the real main window, on the real event loop, with the mouse and the keyboard as a
// person uses them. Its games are scripted by a seeded die: correct replies with pauses to
// think, a mistake, a time-out, a restart in the middle of a playback or of a reply, and speed
// changes typed into the speed box, also while the squares flash. The window is checked against
// the game's promises after every pass of the event loop, and at each turn and each ending
// against what the game must show there.
class ScriptedPlayer {
public:
    enum class Ending { Mistake, TimeOut, RestartInPlayback, RestartInReply, Won };

    // fixedSpeed, when not empty, is typed once and never changed; otherwise the die changes
    // the speed now and then.
    ScriptedPlayer(Form1& window, std::uint32_t seed, std::string fixedSpeed);

    // Every level at speed 20, until the game says the whole sequence was repeated.
    void playWholeGame();
    // The next game of the script, to its ending.
    void playGame();
    // A new game at speed 20 reaches the turn, and a correct reply advances the level.
    void checkPlayable();

    // Everything that went wrong, one line each, naming the game.
    const std::vector<std::string>& problems() const { return found; }
    int gamesPlayed() const { return games; }
    int endings(Ending ending) const { return endingCount[static_cast<std::size_t>(ending)]; }
    // Replies the script meant to give in time that a stalled machine made too late.
    int lateReplies() const { return late; }

private:
    bool chance(int percent);
    int below(int bound);
    Game& game() const;
    int owed(int k) const;

    void problem(const std::string& what);
    void checkPass();
    bool waitFor(const std::function<bool()>& done, int milliseconds);
    void pause(int milliseconds);

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeSpeed(const std::string& text);
    void restart();
    bool awaitTurn(int level);
    void press(int square, bool twice);
    bool replyTo(int k, int level, bool mayThink, bool mayPressTwice);
    void expectEnding(const std::string& status, int score);
    void playLevels(int lastLevel, Ending ending);

    Form1& window;
    std::mt19937 dice;
    std::string fixedSpeed;
    // What the speed box must hold, and the intervals it must have set, by what was typed.
    std::string speedText = "5";
    Intervals speedIntervals;
    bool speedTyped = false;
    // A restart that ended the last game began the next one.
    bool startedByRestart = false;
    QElapsedTimer sinceClick;
    int games = 0;
    int late = 0;
    std::array<int, 5> endingCount{};
    std::vector<std::string> found;
};
