#include "square_panel.h"

#include <QMouseEvent>
#include <QPainter>

SquarePanel::SquarePanel(QColor colour, QWidget* parent) : QWidget(parent), fill(colour) {
    // The panel covers itself completely, so Qt need not paint the background beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SquarePanel::setColour(QColor colour) {
    if (colour == fill)
        return;
    fill = colour;
    update();
}

void SquarePanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), fill);
}

void SquarePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void SquarePanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doublePressed();
}
