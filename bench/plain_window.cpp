#include "app_icon.h"
#include "built_in_picture.h"
#include "click_label.h"
#include "colour_table.h"
#include "fonts.h"
#include "square_panel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace {

constexpr std::array<QRect, 4> squares{
    {{152, 16, 113, 105}, {264, 120, 113, 105}, {152, 224, 113, 105}, {40, 120, 113, 105}}};

// The game window's widgets, fonts, icon and background picture, made with the game's own
// helpers, in one go and with nothing behind them: no game, no timers, no sound.
class PlainWindow : public QWidget {
public:
    PlainWindow()
        : background(QPixmap::fromImage(builtInPicture(QStringLiteral(":/background.png")))) {
        setWindowTitle(QStringLiteral("Korvelin"));
        setWindowIcon(appIcon());
        setFont(windowFont());
        setFixedSize(425, 371);
        for (std::size_t square = 0; square < squares.size(); ++square) {
            const Rgb dim = dimColour(int(square));
            (new SquarePanel(QColor(dim.red, dim.green, dim.blue), QString(), QString(), this))
                ->setGeometry(squares[square]);
        }
        (new QPushButton(QStringLiteral("Restart"), this))->setGeometry(184, 152, 49, 41);
        const QFont labelFont = sansSerif(9.75);
        label(new QLabel(this), {16, 16, 129, 97}, labelFont)->setWordWrap(true);
        label(new QLabel(QStringLiteral("Speed (1 - 20)"), this), {280, 16, 89, 25}, labelFont);
        label(new ClickLabel(QStringLiteral("Help"), this), {376, 0, 25, 17}, windowFont());
        label(new QLabel(this), {16, 336, 401, 33}, windowFont());
        auto* speed = new QLineEdit(QStringLiteral("5"), this);
        speed->setGeometry(376, 16, 25, 19);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawPixmap(0, 0, background);
    }

private:
    static QLabel* label(QLabel* label, const QRect& box, const QFont& font) {
        label->setGeometry(box);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        return label;
    }

    QPixmap background;
};

} // namespace

// plain_window: what the game shows, with none of the game. The game's start-up is held to it:
// whatever the game takes beyond this is its own.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(appIcon());
    PlainWindow window;
    if (const QScreen* screen = window.screen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return QApplication::exec();
}
