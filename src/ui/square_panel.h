#pragma once

#include <QColor>
#include <QWidget>

// One coloured square of the board. It reports a click, the left button pressed and released
// on it (a press dragged off the square is no click), and a double click's second press on its
// own.
class SquarePanel : public QWidget {
    Q_OBJECT

public:
    SquarePanel(QColor colour, const QString& name, const QString& key, QWidget* parent);

    QColor colour() const { return fill; }
    bool isLit() const { return lit; }
    void setColour(QColor colour, bool lit);

signals:
    void clicked();
    void doublePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor fill;
    bool lit = false;
    bool leftDown = false;
};
