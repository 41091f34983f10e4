#pragma once

#include "board_view.h"
#include "colour_table.h"
#include "game_events.h"
#include "intervals.h"
#include "random_source.h"
#include "sound_output.h"
#include "timer.h"

#include <array>
#include <memory>
#include <string>

// One game on the main window: its state, its six timers and every handler. It acts on the
// world only through the board view, the sound output and the timers it was given, and tells
// what it does through its events; only the handlers change its state, which everything else
// reads through the accessors below.
class Game {
public:
    static constexpr int squareCount = 4;
    static constexpr int sequenceLength = 50;
    // Slots 1 to sequenceLength hold the game's squares; slot 0 is never used.
    using Sequence = std::array<int, sequenceLength + 1>;

    Game(BoardView& view, GameEvents& events, SoundOutput& sound, TimerFactory& timers,
         RandomSource& random, std::string programDirectory);

    // Start-up, in the window's order: intervals from the speed box, then prepare().
    void setStartupIntervals();
    void prepare(std::uint64_t clockSeed);

    // The window's events, each named after its control and event.
    void Command1_Click();            // "Restart": a new game
    void shape1_Click(int square);    // a press on a square, judged against the sequence
    void shape1_DblClick(int square); // counts as a second press
    void speed_Change();              // the speed box's text changed: new intervals

    // The timers' ticks; the timers' roles stand with their declarations below.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();

    const ColourTable& colours() const { return state.colours; }
    const Sequence& sequence() const { return state.sequence; }
    int level() const { return state.level; }
    int flashCount() const { return state.flashCount; }
    int replyCount() const { return state.replyCount; }
    bool inputOpen() const { return state.inputOpen; }
    int chaseIndex() const { return state.chaseIndex; }
    const Timer& Timer1() const { return *state.Timer1; }
    const Timer& Timer2() const { return *state.Timer2; }
    const Timer& Timer3() const { return *state.Timer3; }
    const Timer& Timer4() const { return *state.Timer4; }
    const Timer& Timer5() const { return *state.Timer5; }
    const Timer& Timer6() const { return *state.Timer6; }
    // The six timers' intervals as they stand.
    Intervals intervals() const;

private:
    struct State {
        // [square][0] dim, [square][1] lit; filled from colourTable at start-up.
        ColourTable colours{};
        Sequence sequence{};
        // Flashes the player has to repeat: 0 before the first game, 1 as a game starts.
        int level = 0;
        // Flashes shown by the current playback; equals level during the player's reply.
        int flashCount = 0;
        // Squares clicked so far in the current reply.
        int replyCount = 0;
        // Clicks on the squares are accepted.
        bool inputOpen = false;
        // The next square of the opening chase, 0 to 4.
        int chaseIndex = 0;

        // Flash: lights the next square of the sequence, once an interval.
        std::unique_ptr<Timer> Timer1;
        // Light-off: darkens the squares after a flash or a click, and opens the player's turn.
        std::unique_ptr<Timer> Timer2;
        // Start delay: starts the flashes once, then stops.
        std::unique_ptr<Timer> Timer3;
        // Chase step: one step of the opening light chase.
        std::unique_ptr<Timer> Timer4;
        // Chase end: darkens the chase's last square.
        std::unique_ptr<Timer> Timer5;
        // Reply time-out: ends the game when the player is too slow.
        std::unique_ptr<Timer> Timer6;
    };

    void dimAllSquares();
    void light(int square);
    void applyIntervals(const Intervals& set);
    std::string soundPath(const char* fileName) const;

    State state;
    BoardView& view;
    GameEvents& events;
    SoundOutput& sound;
    RandomSource& random;
    std::string programDirectory;
};
