#include "scripted_player.h"

#include "board_focus.h"
#include "event_pump.h"
#include "form1.h"
#include "game.h"
#include "rating.h"
#include "speed.h"
#include "square_panel.h"
#include "window_promises.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

const std::string wellDone = "Well done!!  You scored 50. You repeated the whole sequence.";
const std::string mistake = "No!!  You scored ";
const std::string tooSlow = "Too slow!!  You scored ";
const std::string tryAgain = ". Try again to repeat the sequence.";

constexpr std::array<Qt::Key, Game::squareCount> squareKeys{Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                                                            Qt::Key_Left};

// Speeds a player types: fast ones, so that games stay short, a fraction, text the box replaces
// by "5", and a box left empty, which keeps the speed it had.
const std::array<std::string, 10> speedTexts{"20", "17", "12.5", "15", "25",
                                             "",   "19", "20",   "18", "16"};

// What the box shows in place of a text out of range.
const std::string outOfRangeSpeed = "5";

// Enough for any playback on a slow machine; a turn that has not come by then never will.
constexpr int turnSlack = 10'000;

bool anyTimerRunning(const Game& game) {
    return game.Timer1().isEnabled() || game.Timer2().isEnabled() || game.Timer3().isEnabled() ||
           game.Timer4().isEnabled() || game.Timer5().isEnabled() || game.Timer6().isEnabled();
}

bool allDim(const Form1& window) {
    return std::none_of(window.shape1.begin(), window.shape1.end(),
                        [](const SquarePanel* square) { return square->isLit(); });
}

std::string show(const Intervals& set) {
    std::string shown;
    for (int interval : {set.timer1, set.timer2, set.timer3, set.timer4, set.timer5, set.timer6}) {
        shown += ' ';
        shown += std::to_string(interval);
    }
    return shown;
}

} // namespace

ScriptedPlayer::ScriptedPlayer(Form1& window, std::uint32_t seed, std::string fixedSpeed)
    : window(window), dice(seed), fixedSpeed(std::move(fixedSpeed)),
      speedIntervals(startupIntervals(Speed{})) {
    sinceClick.start();
}

bool ScriptedPlayer::chance(int percent) {
    return std::uniform_int_distribution(0, 99)(dice) < percent;
}

int ScriptedPlayer::below(int bound) {
    return std::uniform_int_distribution(0, std::max(bound, 1) - 1)(dice);
}

Game& ScriptedPlayer::game() const {
    return *window.game();
}

int ScriptedPlayer::owed(int k) const {
    return game().sequence()[static_cast<std::size_t>(k)];
}

void ScriptedPlayer::problem(const std::string& what) {
    // A promise broken for a while is reported once, not at every pass.
    const std::string line = "game " + std::to_string(games) + ": " + what;
    if (found.size() < 20 && (found.empty() || found.back() != line))
        found.push_back(line);
}

void ScriptedPlayer::checkPass() {
    if (!window.game()) {
        problem("the window closed");
        return;
    }
    for (const std::string& broken : windowBrokenPromises(window))
        problem(broken);
    if (window.speed->text().toStdString() != speedText)
        problem("the speed box shows \"" + window.speed->text().toStdString() + "\", not \"" +
                speedText + "\"");
    if (game().intervals() != speedIntervals)
        problem("the intervals are" + show(game().intervals()) + ", not" + show(speedIntervals));
}

bool ScriptedPlayer::waitFor(const std::function<bool()>& done, int milliseconds) {
    return runEventsUntil(done, milliseconds, [this] { checkPass(); });
}

void ScriptedPlayer::pause(int milliseconds) {
    runEventsFor(milliseconds, [this] { checkPass(); });
}

// Keys go where a real key goes: to the widget that has the focus.
void ScriptedPlayer::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        problem("no widget has the keyboard focus");
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

// As a person does it: click into the box, select what is there, type, and hand the keys back
// to the board with Enter. Each key is a change the game sees, so the box is followed key by key.
void ScriptedPlayer::typeSpeed(const std::string& text) {
    QTest::mouseClick(window.speed, Qt::LeftButton);
    if (QApplication::focusWidget() != window.speed) {
        problem("a click into the speed box gave it no focus");
        window.speed->setFocus(Qt::MouseFocusReason);
    }
    key(Qt::Key_A, Qt::ControlModifier);
    std::string box;
    auto follow = [&] {
        const SpeedReading reading = readSpeed(box);
        if (reading.kind == SpeedReading::OutOfRange) {
            box = outOfRangeSpeed;
            speedIntervals = changeIntervals(Speed{});
        } else if (reading.kind == SpeedReading::Valid) {
            speedIntervals = changeIntervals(reading.speed);
        }
    };
    if (text.empty()) {
        key(Qt::Key_Backspace);
        follow();
    }
    for (char c : text) {
        QTest::keyClick(window.speed, c);
        box += c;
        follow();
    }
    speedText = box;
    key(Qt::Key_Return);
    if (QApplication::focusWidget() != window.board)
        problem("Enter in the speed box did not hand the keys back to the board");
    checkPass();
}

void ScriptedPlayer::restart() {
    switch (below(3)) {
    case 0:
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        break;
    case 1:
        key(Qt::Key_F2);
        break;
    default:
        key(Qt::Key_N, Qt::ControlModifier);
        break;
    }
    checkPass();
    const Game& g = game();
    if (g.level() != 1 || g.flashCount() != 0 || g.inputOpen() ||
        !window.Label1->text().isEmpty() || !window.congrat->text().isEmpty() || !allDim(window))
        problem("a restart left level " + std::to_string(g.level()) + ", " +
                std::to_string(g.flashCount()) + " flashes, status \"" +
                window.Label1->text().toStdString() + "\"");
}

bool ScriptedPlayer::awaitTurn(int level) {
    const Game& g = game();
    const int limit = g.Timer3().interval() + level * g.Timer1().interval() + turnSlack;
    if (!waitFor([&g] { return g.inputOpen(); }, limit)) {
        problem("the turn at level " + std::to_string(level) + " did not come within " +
                std::to_string(limit) + " ms; " + std::to_string(g.flashCount()) +
                " flashes shown");
        return false;
    }
    if (g.flashCount() != level || g.replyCount() != 0 || window.Label1->text() != "Your go..." ||
        window.pointer() != Pointer::Normal || !allDim(window)) {
        problem("the turn at level " + std::to_string(level) + " came after " +
                std::to_string(g.flashCount()) + " flashes with status \"" +
                window.Label1->text().toStdString() + "\"");
        return false;
    }
    return true;
}

// With the mouse or with the arrow keys; twice is a double click, or the key pressed twice.
void ScriptedPlayer::press(int square, bool twice) {
    SquarePanel* panel = window.shape1[static_cast<std::size_t>(square)];
    const bool mouse = chance(60);
    if (mouse) {
        QTest::mousePress(panel, Qt::LeftButton);
        QTest::mouseRelease(panel, Qt::LeftButton);
        if (twice) {
            QTest::mouseDClick(panel, Qt::LeftButton);
            QTest::mouseRelease(panel, Qt::LeftButton);
        }
    } else {
        key(squareKeys[static_cast<std::size_t>(square)]);
        if (twice)
            key(squareKeys[static_cast<std::size_t>(square)]);
    }
    sinceClick.restart();
    checkPass();
}

// Gives reply k of the level, perhaps after a pause to think that is well inside the time-out,
// perhaps with a double press where the next reply is the same square. False if the game ended
// instead: a machine that stalled in the pause made the reply late.
bool ScriptedPlayer::replyTo(int k, int level, bool mayThink, bool mayPressTwice) {
    Game& g = game();
    if (mayThink && k > 1 && chance(20))
        pause(below(g.Timer6().interval() / 3));
    if (!g.inputOpen()) {
        const qint64 waited = sinceClick.elapsed();
        if (waited < g.Timer6().interval())
            problem("the turn closed " + std::to_string(waited) +
                    " ms after the last click, before the " +
                    std::to_string(g.Timer6().interval()) + " ms the game gives");
        ++late;
        expectEnding(tooSlow, level - 1);
        return false;
    }
    const bool twice = mayPressTwice && chance(10) && (k == level || owed(k + 1) == owed(k));
    press(owed(k), twice);
    const int replied = twice && k < level ? k + 1 : k;
    if (replied < level && (g.replyCount() != replied || !g.inputOpen()))
        problem("after " + std::to_string(replied) + " correct replies at level " +
                std::to_string(level) + " the game counts " + std::to_string(g.replyCount()));
    return true;
}

// A lost game says so with its score, and then nothing moves any more. A mistake earns the
// score's rating; a time-out leaves the rating as the restart left it, empty.
void ScriptedPlayer::expectEnding(const std::string& opening, int score) {
    const std::string status = opening + std::to_string(score) + tryAgain;
    const std::string rating{opening == mistake ? ratingFor(score).value_or("") : ""};
    Game& g = game();
    if (window.Label1->text().toStdString() != status ||
        window.congrat->text().toStdString() != rating || g.inputOpen())
        problem("the game ended with \"" + window.Label1->text().toStdString() + "\" and \"" +
                window.congrat->text().toStdString() + "\", not \"" + status + "\" and \"" +
                rating + "\"");
    if (anyTimerRunning(g))
        problem("a timer still runs after \"" + status + "\"");
}

void ScriptedPlayer::playLevels(int lastLevel, Ending ending) {
    Game& g = game();
    for (int level = 1; level <= Game::sequenceLength; ++level) {
        const bool endsHere = level == lastLevel;
        const int playback = g.Timer3().interval() + level * g.Timer1().interval();
        if (endsHere && ending == Ending::RestartInPlayback) {
            pause(below(playback));
            restart();
            startedByRestart = true;
            return;
        }
        // The whole game is played at the one speed it was started at.
        if (fixedSpeed.empty() && ending != Ending::Won && chance(10)) {
            pause(below(playback));
            typeSpeed(speedTexts[static_cast<std::size_t>(below(speedTexts.size()))]);
        }
        if (!awaitTurn(level))
            return;
        const int stopAt = endsHere ? 1 + below(level) : 0;
        for (int k = 1; k <= level; ++k) {
            if (k == stopAt && ending == Ending::Mistake) {
                press((owed(k) + 1 + below(3)) % Game::squareCount, false);
                expectEnding(mistake, level - 1);
                return;
            }
            if (k == stopAt && ending == Ending::TimeOut) {
                const int limit = g.Timer2().interval() + g.Timer6().interval() + turnSlack;
                if (!waitFor([&g] { return !g.inputOpen(); }, limit)) {
                    problem("no time-out within " + std::to_string(limit) + " ms");
                    return;
                }
                if (k > 1 && sinceClick.elapsed() < g.Timer6().interval())
                    problem("the time-out came " + std::to_string(sinceClick.elapsed()) +
                            " ms after the last click, before the " +
                            std::to_string(g.Timer6().interval()) + " ms the game gives");
                expectEnding(tooSlow, level - 1);
                return;
            }
            if (k == stopAt && ending == Ending::RestartInReply) {
                restart();
                startedByRestart = true;
                return;
            }
            // A double press must not answer the reply the ending is planned at.
            if (!replyTo(k, level, ending != Ending::Won, stopAt == 0 || k + 1 < stopAt))
                return;
            if (g.replyCount() > k)
                k = g.replyCount();
        }
        if (level == Game::sequenceLength)
            break;
        if (g.level() != level + 1 || g.inputOpen() || !window.Label1->text().isEmpty()) {
            problem("level " + std::to_string(level) + " repeated, yet the game is at level " +
                    std::to_string(g.level()) + " with status \"" +
                    window.Label1->text().toStdString() + "\"");
            return;
        }
    }
    // The last light-off comes, then nothing more.
    const std::string king{*ratingFor(Game::sequenceLength)};
    waitFor([&g] { return !anyTimerRunning(g); }, turnSlack);
    if (window.Label1->text().toStdString() != wellDone ||
        window.congrat->text().toStdString() != king || g.inputOpen() || anyTimerRunning(g) ||
        !allDim(window))
        problem("the whole sequence repeated, yet the status is \"" +
                window.Label1->text().toStdString() + "\" and the rating \"" +
                window.congrat->text().toStdString() + "\"");
}

void ScriptedPlayer::playWholeGame() {
    ++games;
    typeSpeed("20");
    restart();
    const int lateBefore = late;
    playLevels(Game::sequenceLength, Ending::Won);
    if (window.Label1->text().toStdString() != wellDone)
        problem("the whole game ended at level " + std::to_string(game().level()) + " with \"" +
                window.Label1->text().toStdString() + "\"" +
                (late > lateBefore ? ": the machine stalled and made a reply late" : ""));
    else
        ++endingCount[static_cast<std::size_t>(Ending::Won)];
}

void ScriptedPlayer::playGame() {
    ++games;
    if (!speedTyped && !fixedSpeed.empty())
        typeSpeed(fixedSpeed);
    speedTyped = true;
    if (!startedByRestart) {
        // At the box's first "5", or the "5" that replaced a text out of range, the games would
        // be slow: the player speeds up first, with one of the first four texts, all fast ones.
        if (fixedSpeed.empty() && speedIntervals.timer1 > changeIntervals({"15", ""}).timer1)
            typeSpeed(speedTexts[static_cast<std::size_t>(below(4))]);
        else if (fixedSpeed.empty() && chance(30))
            typeSpeed(speedTexts[static_cast<std::size_t>(below(speedTexts.size()))]);
        restart();
    }
    startedByRestart = false;
    // The first games go through every ending once; after that the die picks.
    constexpr std::array endings{Ending::Mistake, Ending::TimeOut, Ending::RestartInPlayback,
                                 Ending::RestartInReply};
    const Ending ending = games <= static_cast<int>(endings.size())
                              ? endings[static_cast<std::size_t>(games - 1)]
                              : endings[static_cast<std::size_t>(below(endings.size()))];
    const int lastLevel = 1 + below(3);
    const int lateBefore = late;
    playLevels(lastLevel, ending);
    ++endingCount[static_cast<std::size_t>(late > lateBefore ? Ending::TimeOut : ending)];
}

void ScriptedPlayer::checkPlayable() {
    ++games;
    typeSpeed("20");
    restart();
    Game& g = game();
    if (!awaitTurn(1))
        return;
    press(owed(1), false);
    if (g.level() != 2)
        problem("a correct reply left the game at level " + std::to_string(g.level()));
    if (!awaitTurn(2))
        return;
    press(owed(1), false);
    press(owed(2), false);
    if (g.level() != 3)
        problem("two correct replies left the game at level " + std::to_string(g.level()));
}
