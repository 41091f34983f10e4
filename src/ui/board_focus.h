#pragma once

#include <QWidget>

// The board's place in the keyboard focus chain: while it has the focus, the arrow keys press
// the squares. It lies beneath the squares and lets the mouse through to them; once the focus
// has moved by keyboard it draws a white frame, two pixels wide, round the diamond.
class BoardFocus : public QWidget {
    Q_OBJECT

public:
    explicit BoardFocus(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
