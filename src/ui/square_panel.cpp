#include "square_panel.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

SquarePanel::SquarePanel(QColor colour, const QString& name, const QString& key, QWidget* parent)
    : QWidget(parent), fill(colour) {
    // The panel covers itself completely, so Qt need not paint the background beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("Press it with the mouse or the %1 key").arg(key));
}

void SquarePanel::setColour(QColor colour, bool isLit) {
    const bool litChanged = isLit != lit;
    lit = isLit;
    if (colour != fill) {
        fill = colour;
        // Drawn at once, not at the next pass of the event loop: the game starts the sound of a
        // flash or a press right after, and that can take a millisecond or more.
        repaint();
    }
    if (litChanged) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void SquarePanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), fill);
}

void SquarePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftDown = true;
}

void SquarePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The square holds the mouse from the press on, so a release off it still comes here.
    if (std::exchange(leftDown, false) && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SquarePanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doublePressed();
}
