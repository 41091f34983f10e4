/*
 * Draws four coloured squares, a button and a label with plain widgets at fixed places. A square
 * changes colour when setLit flips its flag and asks for a repaint. A left release inside a square
 * comes out as its clicked signal and the window's first paint as firstPainted; what they lead to
 * is left to the code that connects to them.
 */
#include "bare_board.h"

#include "colour_table.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr std::array<QPoint, 4> corners{{{152, 16}, {264, 120}, {152, 224}, {40, 120}}};
constexpr QSize squareSize{113, 105};

} // namespace

BareSquare::BareSquare(QColor dim, QColor lit, QWidget* parent)
    : QWidget(parent), dim(dim), bright(lit) {
    // Each paint fills the whole square, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BareSquare::setLit(bool isLit) {
    // Dimming all four squares therefore repaints just those that were lit.
    if (isLit == lit)
        return;
    lit = isLit;
    update();
}

void BareSquare::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), lit ? bright : dim);
}

void BareSquare::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

BareBoard::BareBoard()
    : restart(new QPushButton(QStringLiteral("Restart"), this)), status(new QLabel(this)) {
    setFixedSize(425, 371);
    for (std::size_t square = 0; square < squares.size(); ++square) {
        squares[square] = new BareSquare(QColor(packed(dimColour(square))),
                                         QColor(packed(litColour(square))), this);
        squares[square]->setGeometry(QRect(corners[square], squareSize));
    }
    restart->setGeometry(184, 152, 49, 41);
    status->setGeometry(16, 16, 129, 97);
    QPalette palette = status->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    status->setPalette(palette);
}

void BareBoard::showCentred() {
    if (const QScreen* window = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(window->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

void BareBoard::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
    if (!painted) {
        // Set before the signal, so that a slot that repaints cannot raise it twice.
        painted = true;
        emit firstPainted();
    }
}
