#include "board_focus.h"

#include <QPainter>

namespace {

// The outline runs two pixels outside the four squares of the diamond, in the widget's own
// coordinates (it stands at 36, 12 in the window).
constexpr QPoint outline[] = {{114, 2},   {231, 2},   {231, 106}, {343, 106},
                              {343, 215}, {231, 215}, {231, 319}, {114, 319},
                              {114, 215}, {2, 215},   {2, 106},   {114, 106}};

} // namespace

BoardFocus::BoardFocus(QWidget* parent) : QWidget(parent) {
    setGeometry(36, 12, 346, 322);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Board"));
    setAccessibleDescription(
        QStringLiteral("The arrow keys press the squares, Up red, Right blue, Down yellow, "
                       "Left green. F2 restarts, F3 says where the game stands"));
}

void BoardFocus::paintEvent(QPaintEvent*) {
    // A mouse player never sees the frame: Qt marks the window once the focus moves by key.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolygon(outline, std::size(outline));
}

void BoardFocus::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void BoardFocus::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
