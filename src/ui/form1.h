#pragma once

#include "board_view.h"
#include "game.h"
#include "game_events.h"
#include "random_source.h"
#include "timer.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <memory>

class Announcer;
class BoardFocus;
class ClickLabel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class SoundPlayer;
class SquarePanel;

// The main window. It owns the game and its sound, shows the board the game draws on, forwards
// each event of its controls to the game operation named after it, and has a screen reader told
// what the game shows and does.
class Form1 : public QWidget, public BoardView, public GameEvents {
    Q_OBJECT

public:
    // The game's timers come from timers and its squares from random, which must outlive the
    // window; the sound files are looked for in programDirectory.
    Form1(const QString& programDirectory, TimerFactory& timers, RandomSource& random,
          std::unique_ptr<SoundPlayer> sound);
    ~Form1() override;

    // Shows the window; the rest of the start-up runs once it has been painted.
    void Form_Load();
    bool isLoaded() const { return loaded; }

    // The running game, or null once the window has closed.
    Game* game() const { return engine.get(); }

    void setSquareColour(int square, Rgb colour) override;
    void setStatusText(const std::string& text) override;
    void setRatingText(const std::string& text) override;
    Pointer pointer() const override { return pointerShown; }
    void setPointer(Pointer pointer) override;
    std::string speedText() const override;
    void setSpeedText(const std::string& text) override;

    void flashShown(int square) override;

    // The four squares, red top, blue right, yellow bottom, green left.
    std::array<SquarePanel*, Game::squareCount> shape1{};
    // "Restart".
    QPushButton* Command1;
    // The status: "Your go...", the score at the end of a game.
    QLabel* Label1;
    // The speed box's caption, "Speed (1 - 20)"; a screen reader has it in words.
    QLabel* Label2;
    // The speed box.
    QLineEdit* speed;
    // The "Help" link. There is no Label3.
    ClickLabel* Label4;
    // The rating after a wrong click.
    QLabel* congrat;
    // Holds the keyboard focus for the squares.
    BoardFocus* board;
    // Tells a screen reader each flash, the turn, the score and the rating.
    Announcer* announcer;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishLoad();
    void Label4_Click();
    void addKeys();
    // True if the focus event, reaching the speed box, has been handled here.
    bool selectsOnFocus(QEvent* event);
    // What a press of the key does here, or nothing if the game leaves the key alone.
    std::function<void()> keyAction(const QKeyEvent& key);
    // True if the key was the game's and has been acted on.
    bool keyPressed(const QKeyEvent& key);
    void pressSquare(int square);
    // Says where the game stands: the level playing, the presses done in the turn, or the status
    // and then the rating.
    void announceStatus();
    // Hands an event to the game, if it still runs, at the moment the event came.
    void forward(const std::function<void(Game&)>& handler);

    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<Game> engine;
    QPixmap background;
    // The background as read alongside the start-up, until the first paint takes it.
    std::future<QImage> backgroundReading;
    Pointer pointerShown = Pointer::Normal;
    bool loadPending = false;
    bool loaded = false;
};
