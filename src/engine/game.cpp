/*
 * Runs the game as a chain of timers that enable and disable one another. A restart begins the
 * chase and the start delay; the delay starts the flashes, and each flash starts a light-off. The
 * light-off after the last flash opens the player's turn, and a full correct reply lengthens the
 * sequence by one and starts the delay again. A wrong press or a time-out ends the chain. The
 * handlers share level, flashCount and replyCount, and their comparisons decide which step comes
 * next.
 */
#include "game.h"

#include "intervals.h"
#include "rating.h"
#include "speed.h"

#include <algorithm>
#include <filesystem>

namespace {

// The preferred separator is a wide character on Windows, hence the cast.
constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

std::string scoreText(const char* opening, int score, const char* closing) {
    return opening + std::to_string(score) + closing;
}

} // namespace

Game::Game(BoardView& view, GameEvents& events, SoundOutput& sound, TimerFactory& timers,
           RandomSource& random, std::string programDirectory)
    : view(view), events(events), sound(sound), random(random),
      programDirectory(std::move(programDirectory)) {
    // The callbacks hold this, so the timers must not outlive the game; state owns them.
    const Intervals& made = creationIntervals;
    state.Timer1 = timers.createTimer(made.timer1, [this] { Timer1_Timer(); });
    state.Timer2 = timers.createTimer(made.timer2, [this] { Timer2_Timer(); });
    state.Timer3 = timers.createTimer(made.timer3, [this] { Timer3_Timer(); });
    state.Timer4 = timers.createTimer(made.timer4, [this] { Timer4_Timer(); });
    state.Timer5 = timers.createTimer(made.timer5, [this] { Timer5_Timer(); });
    state.Timer6 = timers.createTimer(made.timer6, [this] { Timer6_Timer(); });
}

Intervals Game::intervals() const {
    return {state.Timer1->interval(), state.Timer2->interval(), state.Timer3->interval(),
            state.Timer4->interval(), state.Timer5->interval(), state.Timer6->interval()};
}

// A speed text that is incomplete or out of range falls back to the default Speed, and the text
// itself is left as it is.
void Game::setStartupIntervals() {
    const SpeedReading reading = readSpeed(view.speedText());
    applyIntervals(startupIntervals(reading.kind == SpeedReading::Valid ? reading.speed : Speed{}));
}

// Until this has run the game's own colours are all black, so it must come before the first game.
void Game::prepare(std::uint64_t clockSeed) {
    random.seed(clockSeed);
    // Row by row: square 0 dim, square 0 lit, square 1 dim, and so on.
    for (int square = 0; square < squareCount; ++square)
        for (int shade = 0; shade < 2; ++shade)
            state.colours[square][shade] = colourTable[square][shade];
}

void Game::Command1_Click() {
    // No flash or light-off of the old playback may reach the new game. The chase and the start
    // delay are only enabled below: one already counting keeps its count, and the new game
    // takes it from there.
    state.Timer1->setEnabled(false);
    state.Timer2->setEnabled(false);

    state.inputOpen = false;
    // A draw of 0.74 gives 2.96, cut to square 2. The upper bound matters for a draw of exactly 1,
    // which would otherwise give square 4.
    for (int slot = 1; slot <= sequenceLength; ++slot)
        state.sequence[slot] =
            std::min(static_cast<int>(random.uniform() * squareCount), squareCount - 1);
    state.level = 0;
    state.chaseIndex = 0;
    state.Timer4->setEnabled(true);
    view.setStatusText("");
    view.setRatingText("");
    // A reply time-out left from the old game would write its message over the new one and close
    // the input.
    state.Timer6->setEnabled(false);
    state.Timer3->setEnabled(true);
    ++state.level;
    state.flashCount = 0;
    // A wrong press leaves puff.wav set, so each game has to choose the buzz again.
    sound.setSoundFile(soundPath("buzz.wav"));
    dimAllSquares();
}

// The four ticks light squares 0 to 3, each darkening the one before. No fifth tick follows to
// darken square 3, so Timer5 does that.
void Game::Timer4_Timer() {
    dimAllSquares();
    light(state.chaseIndex);
    ++state.chaseIndex;
    if (state.chaseIndex == squareCount) {
        state.Timer4->setEnabled(false);
        state.Timer5->setEnabled(true);
    }
}

void Game::Timer5_Timer() {
    view.setSquareColour(3, state.colours[3][0]);
    state.Timer5->setEnabled(false);
}

void Game::Timer3_Timer() {
    state.Timer1->setEnabled(true);
    state.Timer3->setEnabled(false);
}

void Game::Timer1_Timer() {
    // The sequence has no slot past the last; a flash that would need one is never shown.
    if (state.flashCount >= sequenceLength) {
        state.Timer1->setEnabled(false);
        return;
    }
    if (view.pointer() == Pointer::Normal)
        view.setPointer(Pointer::Busy);
    // Timer1 keeps running, so at level 3 it ticks three times. Timer2 must tick before Timer1
    // does so again, or flashCount would pass level and the player's turn would not open.
    state.Timer2->setEnabled(true);
    ++state.flashCount;
    dimAllSquares();
    const int square = state.sequence[state.flashCount];
    light(square);
    events.flashShown(square);
    sound.playSound();
    state.replyCount = 0;
}

void Game::Timer2_Timer() {
    state.Timer2->setEnabled(false);
    // This holds after the last flash and also after a correct press within a reply, where it
    // starts the time-out again for the next press. After a completed reply flashCount is 0, so
    // the squares are only darkened.
    if (state.level == state.flashCount) {
        state.inputOpen = true;
        state.Timer1->setEnabled(false);
        view.setStatusText("Your go...");
        state.Timer6->setEnabled(true);
        view.setPointer(Pointer::Normal);
    }
    dimAllSquares();
}

void Game::shape1_Click(int square) {
    if (!state.inputOpen || square < 0 || square >= squareCount)
        return;
    light(square);
    state.Timer2->setEnabled(true);
    state.Timer6->setEnabled(false);
    sound.playSound();
    ++state.replyCount;

    // The input closes as soon as replyCount reaches flashCount, so the index stays within the
    // sequence's 50 slots.
    if (state.sequence[state.replyCount] != square) {
        sound.setSoundFile(soundPath("puff.wav"));
        sound.playSound();
        // The score is the last length repeated in full: a mistake in a sequence of 5 scores 4.
        // Where there is no rating for the score, the rating text stays empty.
        if (auto rating = ratingFor(state.flashCount - 1))
            view.setRatingText(std::string(*rating));
        view.setStatusText(scoreText("No!!  You scored ", state.flashCount - 1,
                                     ". Try again to repeat the sequence."));
        state.inputOpen = false;
        state.Timer1->setEnabled(false);
        // With Timer2 stopped the wrong square stays lit. Its tick would also open the input
        // again, since level still equals flashCount.
        state.Timer2->setEnabled(false);
        state.Timer3->setEnabled(false);
        state.Timer4->setEnabled(false);
    } else if (state.flashCount == state.replyCount) {
        state.inputOpen = false;
        if (state.level == sequenceLength) {
            // The whole sequence has been repeated: there is no longer one to show, so the
            // game ends here with the best score there is.
            ++state.level;
            // Level 51 against 0 flashes keeps the light-off still due from opening another turn.
            state.flashCount = 0;
            view.setStatusText(scoreText("Well done!!  You scored ", sequenceLength,
                                         ". You repeated the whole sequence."));
            view.setRatingText(std::string(*ratingFor(sequenceLength)));
            return;
        }
        // After a full reply at level 3, level becomes 4 and the playback starts again from slot
        // 1.
        state.Timer3->setEnabled(true);
        ++state.level;
        state.flashCount = 0;
        view.setStatusText("");
    }
}

void Game::shape1_DblClick(int square) {
    shape1_Click(square);
}

void Game::Timer6_Timer() {
    state.Timer6->setEnabled(false);
    view.setStatusText(scoreText("Too slow!!  You scored ", state.flashCount - 1,
                                 ". Try again to repeat the sequence."));
    state.inputOpen = false;
}

void Game::speed_Change() {
    const SpeedReading first = readSpeed(view.speedText());
    if (first.kind == SpeedReading::Incomplete)
        return;
    // Replacing the text is itself a change: the window calls back into speed_Change, which
    // sets the intervals for "5" before this call goes on.
    if (first.kind == SpeedReading::OutOfRange)
        view.setSpeedText("5");
    // The text is read again because it may just have been replaced; the intervals for "5" are
    // then simply set a second time.
    const SpeedReading again = readSpeed(view.speedText());
    if (again.kind != SpeedReading::Valid)
        return;
    applyIntervals(changeIntervals(again.speed));
}

void Game::dimAllSquares() {
    for (int square = 0; square < squareCount; ++square)
        view.setSquareColour(square, state.colours[square][0]);
}

void Game::light(int square) {
    view.setSquareColour(square, state.colours[square][1]);
}

void Game::applyIntervals(const Intervals& set) {
    state.Timer1->setInterval(set.timer1);
    state.Timer2->setInterval(set.timer2);
    state.Timer3->setInterval(set.timer3);
    state.Timer4->setInterval(set.timer4);
    state.Timer5->setInterval(set.timer5);
    state.Timer6->setInterval(set.timer6);
}

// Adds a separator only where one is missing; an empty directory gives the bare file name.
std::string Game::soundPath(const char* fileName) const {
    std::string path = programDirectory;
    if (!path.empty() && path.back() != separator)
        path += separator;
    return path + fileName;
}
