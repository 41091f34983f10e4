#pragma once

#include <QColor>
#include <QWidget>

// One coloured square of the board. It reacts to the press of the mouse, not the release, and
// reports a double click's second press on its own.
class SquarePanel : public QWidget {
    Q_OBJECT

public:
    explicit SquarePanel(QColor colour, QWidget* parent = nullptr);

    QColor colour() const { return fill; }
    void setColour(QColor colour);

signals:
    void pressed();
    void doublePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor fill;
};
