#pragma once

#include "fake_board_view.h"
#include "game.h"
#include "manual_clock.h"
#include "recording_events.h"
#include "recording_sound.h"

#include <memory>

// The program's directory as the window hands it to the game, in the system's own separators,
// and the two sound files the game should choose in it.
#ifdef _WIN32
inline constexpr const char* rigDirectory = R"(C:\Games\Korvelin)";
inline constexpr const char* rigBuzzFile = R"(C:\Games\Korvelin\buzz.wav)";
inline constexpr const char* rigPuffFile = R"(C:\Games\Korvelin\puff.wav)";
#else
inline constexpr const char* rigDirectory = "/opt/korvelin";
inline constexpr const char* rigBuzzFile = "/opt/korvelin/buzz.wav";
inline constexpr const char* rigPuffFile = "/opt/korvelin/puff.wav";
#endif

// A game on a fake window in virtual time, started up the way the main window does it.
struct GameRig {
    explicit GameRig(std::unique_ptr<RandomSource> source = std::make_unique<MersenneRandom>(),
                     std::uint64_t seed = 1)
        : random(std::move(source)), game(view, events, sound, clock, *random, rigDirectory) {
        game.setStartupIntervals();
        game.prepare(seed);
        view.onSpeedChanged = [this] { game.speed_Change(); };
    }

    // The time the turn opens, or -1 if it does not open within the limit.
    std::int64_t runToTurn(std::int64_t limit = 600'000) {
        return clock.runUntil([this] { return game.inputOpen(); }, limit) ? clock.now() : -1;
    }

    // Waits for the turn, then clicks the squares owed at this level, each one after the
    // light-off of the click before.
    void replyCorrectly() {
        runToTurn();
        const int owed = game.level();
        for (int k = 1; k <= owed; ++k) {
            game.shape1_Click(game.sequence()[k]);
            if (k < owed)
                clock.advance(game.Timer2().interval());
        }
    }

    ManualClock clock;
    FakeBoardView view{[this] { return clock.now(); }};
    RecordingEvents events{[this] { return clock.now(); }};
    RecordingSound sound{[this] { return clock.now(); }};
    std::unique_ptr<RandomSource> random;
    Game game;
};
