#pragma once

#include "board_view.h"
#include "game.h"
#include "qt_timer.h"
#include "random_source.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <future>
#include <memory>

class BoardFocus;
class ClickLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class SoundPlayer;
class SquarePanel;

// The main window. It owns the game and its sound, shows the board the game draws on, and
// forwards each event of its controls to the game operation named after it.
class Form1 : public QWidget, public BoardView {
    Q_OBJECT

public:
    // The sound files are looked for in programDirectory.
    explicit Form1(const QString& programDirectory);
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

    std::array<SquarePanel*, Game::squareCount> shape1{};
    QPushButton* Command1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* speed;
    ClickLabel* Label4;
    QLabel* congrat;
    // Holds the keyboard focus for the squares.
    BoardFocus* board;

signals:
    // The start-up has finished: the game has its intervals, seed and colours.
    void startUpFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishLoad();
    void Label4_Click();
    void addKeys();
    void pressSquare(int square);

    QtTimerFactory timers;
    MersenneRandom random;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<Game> engine;
    QPixmap background;
    // The background as read alongside the start-up, until the first paint takes it.
    std::future<QImage> backgroundReading;
    Pointer pointerShown = Pointer::Normal;
    bool loadPending = false;
    bool loaded = false;
};
