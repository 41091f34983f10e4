#pragma once

#include "board_view.h"
#include "colour.h"
#include "intervals.h"
#include "random_source.h"
#include "sound_output.h"
#include "timer.h"

#include <array>
#include <memory>
#include <string>

// One game on the main window: its state, its six timers and every handler. It acts on the
// world only through the board view, the sound output and the timers it was given.
class Game {
public:
    static constexpr int squareCount = 4;
    static constexpr int sequenceLength = 50;

    Game(BoardView& view, SoundOutput& sound, TimerFactory& timers, RandomSource& random,
         std::string programDirectory);

    // Start-up, in the window's order: intervals from the speed box, then prepare().
    void setStartupIntervals();
    void prepare(std::uint64_t clockSeed);

    void Command1_Click();
    void shape1_Click(int square);
    void shape1_DblClick(int square);
    void speed_Change();

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();

    // The state is plain fields, read by the window's tests and the soak; only the handlers
    // above change it.
    std::array<std::array<Rgb, 2>, squareCount> colours{};
    std::array<int, sequenceLength + 1> sequence{};
    int level = 0;
    int flashCount = 0;
    int replyCount = 0;
    bool inputOpen = false;
    int chaseIndex = 0;

    std::unique_ptr<Timer> Timer1;
    std::unique_ptr<Timer> Timer2;
    std::unique_ptr<Timer> Timer3;
    std::unique_ptr<Timer> Timer4;
    std::unique_ptr<Timer> Timer5;
    std::unique_ptr<Timer> Timer6;

private:
    void dimAllSquares();
    void light(int square);
    void applyIntervals(const Intervals& set);
    std::string soundPath(const char* fileName) const;

    BoardView& view;
    SoundOutput& sound;
    RandomSource& random;
    std::string programDirectory;
};
