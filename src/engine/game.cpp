#include "game.h"

#include "intervals.h"
#include "rating.h"
#include "speed.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr std::array<std::array<Rgb, 2>, Game::squareCount> colourTable{{
    {{{128, 0, 0}, {255, 0, 0}}},
    {{{0, 0, 128}, {0, 0, 255}}},
    {{{128, 128, 0}, {255, 255, 0}}},
    {{{0, 128, 0}, {0, 255, 0}}},
}};

constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

std::string scoreText(const char* opening, int score, const char* closing) {
    return opening + std::to_string(score) + closing;
}

} // namespace

Game::Game(BoardView& view, SoundOutput& sound, TimerFactory& timers, RandomSource& random,
           std::string programDirectory)
    : Timer1(timers.createTimer(700, [this] { Timer1_Timer(); })),
      Timer2(timers.createTimer(350, [this] { Timer2_Timer(); })),
      Timer3(timers.createTimer(350, [this] { Timer3_Timer(); })),
      Timer4(timers.createTimer(30, [this] { Timer4_Timer(); })),
      Timer5(timers.createTimer(30, [this] { Timer5_Timer(); })),
      Timer6(timers.createTimer(1750, [this] { Timer6_Timer(); })), view(view), sound(sound),
      random(random), programDirectory(std::move(programDirectory)) {}

void Game::setStartupIntervals() {
    const SpeedReading reading = readSpeed(view.speedText());
    applyIntervals(startupIntervals(reading.kind == SpeedReading::Valid ? reading.speed : Speed{}));
}

void Game::prepare(std::uint64_t clockSeed) {
    random.seed(clockSeed);
    for (int square = 0; square < squareCount; ++square)
        for (int lit = 0; lit < 2; ++lit)
            colours[square][lit] = colourTable[square][lit];
}

void Game::Command1_Click() {
    // Stop whatever an earlier game left running, so the chase and the start delay count fresh
    // intervals and no flash of the old playback reaches the new game.
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);
    Timer4->setEnabled(false);

    inputOpen = false;
    for (int slot = 1; slot <= sequenceLength; ++slot)
        sequence[slot] =
            std::min(static_cast<int>(random.uniform() * squareCount), squareCount - 1);
    level = 0;
    chaseIndex = 0;
    Timer4->setEnabled(true);
    view.setStatusText("");
    view.setRatingText("");
    Timer6->setEnabled(false);
    Timer3->setEnabled(true);
    ++level;
    flashCount = 0;
    sound.setSoundFile(soundPath("buzz.wav"));
    dimAllSquares();
}

void Game::Timer4_Timer() {
    dimAllSquares();
    light(chaseIndex);
    ++chaseIndex;
    if (chaseIndex == squareCount) {
        Timer4->setEnabled(false);
        Timer5->setEnabled(true);
    }
}

void Game::Timer5_Timer() {
    view.setSquareColour(3, colours[3][0]);
    Timer5->setEnabled(false);
}

void Game::Timer3_Timer() {
    Timer1->setEnabled(true);
    Timer3->setEnabled(false);
}

void Game::Timer1_Timer() {
    // The sequence has no slot past the last; a flash that would need one is never shown.
    if (flashCount >= sequenceLength) {
        Timer1->setEnabled(false);
        return;
    }
    if (view.pointer() == Pointer::Normal)
        view.setPointer(Pointer::Busy);
    Timer2->setEnabled(true);
    ++flashCount;
    dimAllSquares();
    light(sequence[flashCount]);
    sound.playSound();
    replyCount = 0;
}

void Game::Timer2_Timer() {
    Timer2->setEnabled(false);
    if (level == flashCount) {
        inputOpen = true;
        Timer1->setEnabled(false);
        view.setStatusText("Your go...");
        Timer6->setEnabled(true);
        view.setPointer(Pointer::Normal);
    }
    dimAllSquares();
}

void Game::shape1_Click(int square) {
    if (!inputOpen || square < 0 || square >= squareCount)
        return;
    light(square);
    Timer2->setEnabled(true);
    Timer6->setEnabled(false);
    sound.playSound();
    ++replyCount;

    if (sequence[replyCount] != square) {
        sound.setSoundFile(soundPath("puff.wav"));
        sound.playSound();
        if (auto rating = ratingFor(flashCount - 1))
            view.setRatingText(std::string(*rating));
        view.setStatusText(
            scoreText("No!!  You scored ", flashCount - 1, ". Try again to repeat the sequence."));
        inputOpen = false;
        Timer1->setEnabled(false);
        Timer2->setEnabled(false);
        Timer3->setEnabled(false);
        Timer4->setEnabled(false);
    } else if (flashCount == replyCount) {
        inputOpen = false;
        if (level == sequenceLength) {
            // The whole sequence has been repeated: there is no longer one to show, so the
            // game ends here with the best score there is.
            ++level;
            flashCount = 0;
            view.setStatusText(scoreText("Well done!!  You scored ", sequenceLength,
                                         ". You repeated the whole sequence."));
            view.setRatingText(std::string(*ratingFor(sequenceLength)));
            return;
        }
        Timer3->setEnabled(true);
        ++level;
        flashCount = 0;
        view.setStatusText("");
    }
}

void Game::shape1_DblClick(int square) {
    shape1_Click(square);
}

void Game::Timer6_Timer() {
    Timer6->setEnabled(false);
    view.setStatusText(scoreText("Too slow!!  You scored ", flashCount - 1,
                                 ". Try again to repeat the sequence."));
    inputOpen = false;
}

void Game::speed_Change() {
    const SpeedReading first = readSpeed(view.speedText());
    if (first.kind == SpeedReading::Incomplete)
        return;
    // Replacing the text is itself a change: the window calls back into speed_Change, which
    // sets the intervals for "5" before this call goes on.
    if (first.kind == SpeedReading::OutOfRange)
        view.setSpeedText("5");
    const SpeedReading again = readSpeed(view.speedText());
    if (again.kind != SpeedReading::Valid)
        return;
    applyIntervals(changeIntervals(again.speed));
}

void Game::dimAllSquares() {
    for (int square = 0; square < squareCount; ++square)
        view.setSquareColour(square, colours[square][0]);
}

void Game::light(int square) {
    view.setSquareColour(square, colours[square][1]);
}

void Game::applyIntervals(const Intervals& set) {
    Timer1->setInterval(set.timer1);
    Timer2->setInterval(set.timer2);
    Timer3->setInterval(set.timer3);
    Timer4->setInterval(set.timer4);
    Timer5->setInterval(set.timer5);
    Timer6->setInterval(set.timer6);
}

std::string Game::soundPath(const char* fileName) const {
    std::string path = programDirectory;
    if (!path.empty() && path.back() != separator)
        path += separator;
    return path + fileName;
}
