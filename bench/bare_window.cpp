#include "colour_table.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <array>

namespace {

constexpr std::array<QRect, 4> squares{
    {{152, 16, 113, 105}, {264, 120, 113, 105}, {152, 224, 113, 105}, {40, 120, 113, 105}}};

// The whole window is one widget that paints the board's four squares on black: no child
// widgets, no text, so no font is ever looked for and no style polishes anything.
class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        for (std::size_t square = 0; square < squares.size(); ++square) {
            const Rgb dim = dimColour(int(square));
            painter.fillRect(squares[square], QColor(dim.red, dim.green, dim.blue));
        }
    }
};

} // namespace

// bare_window: the least a Qt program can do to put the board's squares on the screen, the
// yardstick the game's start-up aims at. It links the libraries of the game's sound output, as
// the game does, but connects to no sound server.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setFixedSize(425, 371);
    if (const QScreen* screen = window.screen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return QApplication::exec();
}
