#pragma once

#include <QColor>
#include <QWidget>

// One coloured square of the board. It reacts to the press of the mouse, not the release, and
// reports a double click's second press on its own.
class SquarePanel : public QWidget {
    Q_OBJECT

public:
    SquarePanel(QColor colour, const QString& name, const QString& key, QWidget* parent);

    QColor colour() const { return fill; }
    bool isLit() const { return lit; }
    void setColour(QColor colour, bool lit);

signals:
    void pressed();
    void doublePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor fill;
    bool lit = false;
};
