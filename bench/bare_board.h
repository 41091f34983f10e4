#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

// A square that fills itself with one colour and reports a click, and nothing else.
class BareSquare : public QWidget {
    Q_OBJECT

public:
    BareSquare(QColor dim, QColor lit, QWidget* parent);

    bool isLit() const { return lit; }
    void setLit(bool lit);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor dim;
    QColor bright;
    bool lit = false;
};

// The game window's size and squares, drawn plainly: four squares, a button and a label on
// black, in the same places. The yardstick the game's window is measured against.
class BareBoard : public QWidget {
    Q_OBJECT

public:
    BareBoard();

    // Centres the window on its screen and shows it.
    void showCentred();

    std::array<BareSquare*, 4> squares{};
    QPushButton* restart;
    QLabel* status;

signals:
    // Once, after the first paint.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool painted = false;
};
