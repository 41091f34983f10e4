/*
 * Judges a game and its board against fixed rules and reports each break as a line of text.
 * brokenPromises looks at one moment through the small predicates above it, which
 * InvariantChecker::check also applies to every change logged since the last check. The checker
 * drives its rig: typing and time pass through it, each followed by a check, and the violations
 * pile up in found. The waiting methods compare the size of found with its size at their start to
 * stop at the first tick that adds a violation.
 */
#include "invariants.h"

#include "rating.h"
#include "speed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

// A losing text can claim at most 49 of the 50 squares; the full score has a text of its own in
// isStatusText.
constexpr int highestScoreLost = Game::sequenceLength - 1;

// Texts may hold any bytes the player typed; the report shows them unambiguously.
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, and %02x would print it
        // sign-extended and cut off by the five-byte buffer.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

std::string show(Rgb colour) {
    std::string shown = "(";
    shown += std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
             std::to_string(colour.blue) + ")";
    return shown;
}

bool isSquare(int square) {
    return square >= 0 && square < Game::squareCount;
}

// opening, a score from 0 to highest written without leading zeros, closing.
bool isScoreText(std::string_view text, std::string_view opening, std::string_view closing,
                 int highest) {
    // The size test keeps opening and closing from overlapping and leaves at least one character
    // for the score.
    if (text.size() <= opening.size() + closing.size() || !text.starts_with(opening) ||
        !text.ends_with(closing))
        return false;
    const std::string_view digits =
        text.substr(opening.size(), text.size() - opening.size() - closing.size());
    // Two digits at most also keep the sum below from overflowing. "0" and "49" pass this test,
    // "07" does not.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
        return false;
    int score = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        score = score * 10 + (c - '0');
    }
    return score <= highest;
}

// Rounds a non-negative quotient to the nearest whole number, a tie to the even neighbour: 105 / 2
// gives 52 and 107 / 2 gives 54. Staying in integers makes the tie test exact.
int roundHalfEven(int numerator, int denominator) {
    int quotient = numerator / denominator;
    const int twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1))
        ++quotient;
    return quotient;
}

} // namespace

// Both sets follow from Timer1, which round(2100 / S) puts in [105, 2100] for S in [1, 20].
bool isSomeSpeedsSet(const Intervals& t) {
    const int one = t.timer1;
    if (one < 105 || one > 2100)
        return false;
    // Timer4 and Timer5 are rounded from the already rounded Timer2. For Timer1 = 105 the start-up
    // set is 105, 26, 105, 2, 2, 410.
    const int startupTwo = roundHalfEven(one, 4);
    const Intervals startup{
        one,          startupTwo, one, roundHalfEven(startupTwo, 12), roundHalfEven(startupTwo, 12),
        one * 2 + 200};
    // After a speed change Timer3 is half of Timer1 instead of equal to it. For Timer1 = 105 this
    // set is 105, 52, 52, 4, 4, 368, the last being 367.5 rounded to even.
    const int changeTwo = roundHalfEven(one, 2);
    const Intervals change{one,
                           changeTwo,
                           roundHalfEven(one, 2),
                           roundHalfEven(changeTwo, 12),
                           roundHalfEven(changeTwo, 12),
                           roundHalfEven(one * 7, 2)};
    return t == startup || t == change;
}

std::string shownIntervals(const Intervals& t) {
    std::string shown;
    for (int interval : {t.timer1, t.timer2, t.timer3, t.timer4, t.timer5, t.timer6}) {
        shown += ' ';
        shown += std::to_string(interval);
    }
    return shown;
}

bool isOwnColour(int square, Rgb colour) {
    // Must precede the table lookup: a logged square may be any int, and a negative one would
    // become a huge index.
    if (!isSquare(square))
        return false;
    const auto& pair = colourTable[static_cast<std::size_t>(square)];
    return colour == pair[0] || colour == pair[1];
}

bool isStatusText(std::string_view text) {
    return text.empty() || text == "Your go..." ||
           isScoreText(text, "No!!  You scored ", ". Try again to repeat the sequence.",
                       highestScoreLost) ||
           isScoreText(text, "Too slow!!  You scored ", ". Try again to repeat the sequence.",
                       highestScoreLost) ||
           text == "Well done!!  You scored 50. You repeated the whole sequence.";
}

bool isRatingText(std::string_view text) {
    if (text.empty())
        return true;
    // Asks ratingFor for each score from 0 to 50, so a reworded rating needs no change here.
    for (int score = 0; score <= Game::sequenceLength; ++score)
        if (ratingFor(score) == text)
            return true;
    return false;
}

std::vector<std::string> brokenPromises(const Game& game, const ShownBoard& board) {
    std::vector<std::string> broken;
    if (game.flashCount() < 0 || game.flashCount() > Game::sequenceLength)
        broken.push_back("flashCount " + std::to_string(game.flashCount()) + " outside 0 to 50");
    if (game.replyCount() < 0 || game.replyCount() > Game::sequenceLength)
        broken.push_back("replyCount " + std::to_string(game.replyCount()) + " outside 0 to 50");
    // The two counters are compared only during an open turn; outside it only their own ranges are
    // checked.
    if (game.inputOpen() && game.replyCount() > game.flashCount())
        broken.push_back("replyCount " + std::to_string(game.replyCount()) + " above flashCount " +
                         std::to_string(game.flashCount()) + " while the turn is open");
    if (game.level() < 0 || game.level() > Game::sequenceLength + 1)
        broken.push_back("level " + std::to_string(game.level()) + " outside 0 to 51");
    if (game.chaseIndex() < 0 || game.chaseIndex() > Game::squareCount)
        broken.push_back("chaseIndex " + std::to_string(game.chaseIndex()) + " outside 0 to 4");
    // Slot 0 is skipped because the sequence is read from slot 1, as in GameRig::replyCorrectly.
    // Only the first stray slot is reported.
    const auto stray =
        std::find_if_not(game.sequence().begin() + 1, game.sequence().end(), isSquare);
    if (stray != game.sequence().end())
        broken.push_back("sequence slot " + std::to_string(stray - game.sequence().begin()) +
                         " holds square " + std::to_string(*stray));

    for (int square = 0; square < Game::squareCount; ++square) {
        const Rgb shown = board.squares[static_cast<std::size_t>(square)];
        if (!isOwnColour(square, shown))
            broken.push_back("square " + std::to_string(square) + " shows " + show(shown));
    }
    if (!isStatusText(board.status))
        broken.push_back("status " + quoted(board.status));
    if (!isRatingText(board.rating))
        broken.push_back("rating " + quoted(board.rating));

    if (!isSomeSpeedsSet(game.intervals()))
        broken.push_back("timer intervals" + shownIntervals(game.intervals()) +
                         " are no speed's set");
    return broken;
}

void InvariantChecker::fail(const std::string& what) {
    // This is the time of the check. A logged change may be older, so check() puts the change's
    // own time in its message too.
    found.push_back("at " + std::to_string(rig.clock.now()) + " ms: " + what);
}

void InvariantChecker::check() {
    const FakeBoardView& view = rig.view;
    for (const std::string& broken :
         brokenPromises(rig.game, {view.squares, view.status, view.rating}))
        fail(broken);
    // The snapshot above shows only the last value of each field. A wrong colour or text that was
    // replaced before this check is found only in the log.
    for (std::size_t i = checkedChanges; i < view.changes.size(); ++i) {
        const FakeBoardView::Change& change = view.changes[i];
        const auto when = [&] { return "change at " + std::to_string(change.time) + " ms "; };
        if (change.kind == FakeBoardView::Change::Square &&
            !isOwnColour(change.square, change.colour))
            fail(when() + "set square " + std::to_string(change.square) + " to " +
                 show(change.colour));
        if (change.kind == FakeBoardView::Change::Status && !isStatusText(change.text))
            fail(when() + "set the status to " + quoted(change.text));
        if (change.kind == FakeBoardView::Change::Rating && !isRatingText(change.text))
            fail(when() + "set the rating to " + quoted(change.text));
    }
    // Moves past broken entries as well, so each logged change is reported once. A wrong state
    // that stays on the board is reported again by every check.
    checkedChanges = view.changes.size();

    if (view.speed != expectedSpeed)
        fail("speed box shows " + quoted(view.speed) + " after the player typed " +
             quoted(playerSpeed));
}

void InvariantChecker::type(const std::string& text) {
    // Both texts must be set before check() runs below. Only expectedSpeed is compared;
    // playerSpeed keeps the raw text for the message.
    playerSpeed = text;
    // Text the game cannot accept is replaced by "5"; anything else stays as the player typed.
    expectedSpeed = readSpeed(text).kind == SpeedReading::OutOfRange ? "5" : text;
    rig.view.type(text);
    check();
}

void InvariantChecker::advance(std::int64_t milliseconds) {
    // Fixed first, because runUntil moves the clock.
    const std::int64_t target = rig.clock.now() + milliseconds;
    const std::size_t before = found.size();
    // The predicate runs before every tick and once after the last one.
    rig.clock.runUntil(
        [&] {
            check();
            return found.size() > before;
        },
        milliseconds);
    // runUntil leaves the clock at the last tick, so the rest of the wait is added here: with
    // ticks at 400 and 800 in a wait of 1000, the last 200. After a violation the clock stays at
    // the tick that caused it.
    if (found.size() == before)
        rig.clock.advance(target - rig.clock.now());
}

bool InvariantChecker::fireNext() {
    const bool fired = rig.clock.fireNext();
    check();
    return fired;
}

std::int64_t InvariantChecker::runToTurn(std::int64_t limit) {
    const std::size_t before = found.size();
    const bool opened = rig.clock.runUntil(
        [&] {
            check();
            return found.size() > before || rig.game.inputOpen();
        },
        limit);
    // The predicate also ends the run on a violation, so opened alone does not prove that the turn
    // is open.
    return opened && rig.game.inputOpen() ? rig.clock.now() : -1;
}

void InvariantChecker::dropCheckedChanges() {
    // The min keeps the range valid if the public log was shortened since the last check. Entries
    // not yet checked move to the front, which is why the mark returns to 0.
    rig.view.changes.erase(
        rig.view.changes.begin(),
        rig.view.changes.begin() +
            static_cast<std::ptrdiff_t>(std::min(checkedChanges, rig.view.changes.size())));
    checkedChanges = 0;
}
