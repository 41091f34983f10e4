#include "form1.h"

#include "accessibility.h"
#include "announcer.h"
#include "app_icon.h"
#include "board_focus.h"
#include "built_in_picture.h"
#include "click_label.h"
#include "colour_table.h"
#include "focus_ring.h"
#include "fonts.h"
#include "handler_moment.h"
#include "helpfrm.h"
#include "native_window.h"
#include "normal_state_keeper.h"
#include "quit_shortcut.h"
#include "sound_player.h"
#include "square_panel.h"
#include "startup_notification.h"
#include "window_placement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

constexpr int clientWidth = 425;
constexpr int clientHeight = 371;

// Where each square stands in the diamond, in pixels.
constexpr std::array<QPoint, Game::squareCount> squareCorners{
    {{152, 16}, {264, 120}, {152, 224}, {40, 120}}};
constexpr QSize squareSize{113, 105};

QColor qColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// What each square is called, the word a screen reader says as it flashes, and the key that
// presses it.
struct SquareKey {
    const char* name;
    const char* word;
    const char* keyName;
    Qt::Key key;
};
constexpr std::array<SquareKey, Game::squareCount> squareKeys{{
    {"Red, top", "Red", "Up arrow", Qt::Key_Up},
    {"Blue, right", "Blue", "Right arrow", Qt::Key_Right},
    {"Yellow, bottom", "Yellow", "Down arrow", Qt::Key_Down},
    {"Green, left", "Green", "Left arrow", Qt::Key_Left},
}};

// What a screen reader says for a status: the words without a trailing ellipsis, which it would
// read out mark by mark ("Your go dot dot dot").
QString spokenStatus(QString status) {
    if (status.endsWith(QLatin1String("...")))
        status.chop(3);
    return status;
}

QString backgroundPicture(bool sharp) {
    return sharp ? QStringLiteral(":/background@2x.png") : QStringLiteral(":/background.png");
}

QLabel* whiteLabel(QLabel* label, const QRect& box, const QFont& font) {
    label->setGeometry(box);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

Form1::Form1(const QString& programDirectory, TimerFactory& timers, RandomSource& random,
             std::unique_ptr<SoundPlayer> sound)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Command1(new QPushButton(QStringLiteral("Restart"), this)), Label1(new QLabel(this)),
      Label2(new QLabel(QStringLiteral("Speed (1 - 20)"), this)), speed(new QLineEdit(this)),
      Label4(new ClickLabel(QStringLiteral("Help"), this)), congrat(new QLabel(this)),
      board(new BoardFocus(this)), announcer(new Announcer(this)), sound(std::move(sound)),
      engine(std::make_unique<Game>(*this, *this, *this->sound, timers, random,
                                    QDir::toNativeSeparators(programDirectory).toStdString())) {
    // Decoding the background takes milliseconds: it is read while the rest of the window is
    // made and shown, for the screen the window is most likely to open on.
    backgroundReading = std::async(std::launch::async, builtInPicture,
                                   backgroundPicture(devicePixelRatioF() > 1.0));
    setWindowTitle(QStringLiteral("Korvelin"));
    setWindowIcon(appIcon());
    setFont(windowFont());
    setFixedSize(clientWidth, clientHeight);
    new NormalStateKeeper(*this);
    setCursor(Qt::ArrowCursor);
    installAccessibility();
    board->lower();

    for (int square = 0; square < Game::squareCount; ++square) {
        auto* panel = new SquarePanel(qColour(dimColour(square)),
                                      QString::fromLatin1(squareKeys[square].name),
                                      QString::fromLatin1(squareKeys[square].keyName), this);
        panel->setGeometry(QRect(squareCorners[square], squareSize));
        connect(panel, &SquarePanel::clicked, this, [this, square] { pressSquare(square); });
        connect(panel, &SquarePanel::doublePressed, this, [this, square] {
            forward([square](Game& game) { game.shape1_DblClick(square); });
        });
        shape1[square] = panel;
    }

    Command1->setGeometry(184, 152, 49, 41);
    connect(Command1, &QPushButton::clicked, this,
            [this] { forward([](Game& game) { game.Command1_Click(); }); });

    const QFont labelFont = sansSerif(9.75);
    whiteLabel(Label1, {16, 16, 129, 97}, labelFont)->setWordWrap(true);
    whiteLabel(Label2, {280, 16, 89, 25}, labelFont);
    whiteLabel(Label4, {376, 0, 25, 17}, windowFont());
    Label4->setAccessibleName(QStringLiteral("Help"));
    whiteLabel(congrat, {16, 336, 401, 33}, windowFont());
    connect(Label4, &ClickLabel::clicked, this, &Form1::Label4_Click);

    speed->setGeometry(376, 16, 25, 19);
    speed->setText(QStringLiteral("5"));
    speed->setCursor(Qt::ArrowCursor);
    // Named and described in words: a screen reader spells out brackets and dashes.
    const QString speedName = QStringLiteral("Speed, 1 to 20");
    Label2->setAccessibleName(speedName);
    speed->setAccessibleName(speedName);
    speed->setAccessibleDescription(
        QStringLiteral("A slower speed gives the speech time. At speed 3 or slower every word is "
                       "said before the next flash"));

    new FocusRing(Command1);
    new FocusRing(speed);
    setTabOrder(Command1, speed);
    setTabOrder(speed, board);
    addKeys();
}

// The keys are read as key presses, never as shortcuts: Qt turns a press that matches a shortcut
// into a shortcut event before its accessibility bridge has passed the press on, and a screen
// reader that never hears a press never stops speaking for it. Each control that can hold the
// focus, and the window, hand their presses to the window first, so the arrows press squares
// wherever the focus is; only the speed box keeps them, to edit with.
void Form1::addKeys() {
    for (QWidget* control : std::initializer_list<QWidget*>{this, Command1, speed, board})
        control->installEventFilter(this);
    addQuitShortcut(*this);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == speed && event->type() == QEvent::FocusIn && selectsOnFocus(event))
        return true;
    if (event->type() == QEvent::KeyPress &&
        (watched == this || watched == Command1 || watched == speed || watched == board) &&
        keyPressed(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Reached by Tab, the speed box selects its text as it takes the focus, before the screen
// reader hears of the focus: it would say the selection, then the box with its selection again.
// The box takes the focus first and selects its text just after.
bool Form1::selectsOnFocus(QEvent* event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return false;
    QFocusEvent unselected(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(speed, &unselected);
    QMetaObject::invokeMethod(
        speed,
        [this] {
            if (speed->hasFocus())
                speed->selectAll();
        },
        Qt::QueuedConnection);
    return true;
}

std::function<void()> Form1::keyAction(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier)
        return key.key() == Qt::Key_N ? std::function<void()>([this] { Command1->click(); })
                                      : nullptr;
    if (modifiers != Qt::NoModifier)
        return nullptr;
    switch (key.key()) {
    case Qt::Key_F1:
        return [this] { Label4_Click(); };
    case Qt::Key_F2:
        return [this] { Command1->click(); };
    case Qt::Key_F3:
        return [this] { announceStatus(); };
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Enter or Escape in the speed box hands the keys back to the board.
        if (!speed->hasFocus())
            return nullptr;
        return [this] { board->setFocus(Qt::OtherFocusReason); };
    default:
        break;
    }
    for (int square = 0; square < Game::squareCount; ++square)
        if (key.key() == squareKeys[square].key && !speed->hasFocus())
            return [this, square] { pressSquare(square); };
    return nullptr;
}

// A key held down does not repeat: each press of a key is one press of its square or button.
bool Form1::keyPressed(const QKeyEvent& key) {
    const std::function<void()> action = keyAction(key);
    if (!action)
        return false;
    if (!key.isAutoRepeat())
        action();
    return true;
}

void Form1::pressSquare(int square) {
    forward([square](Game& game) { game.shape1_Click(square); });
}

void Form1::forward(const std::function<void(Game&)>& handler) {
    // The game, its timers and the moment of the event being handled belong to this thread.
    Q_ASSERT(QThread::currentThread() == thread());
    const HandlerMoment event;
    if (engine)
        handler(*engine);
}

// Whatever is still waiting to be said gives way, so the state is said once, as it is now.
void Form1::announceStatus() {
    announcer->dropWaiting();
    if (!engine)
        return;
    const Game& game = *engine;
    if (game.inputOpen()) {
        announcer->announce(
            QStringLiteral("Your go, %1 of %2 done").arg(game.replyCount()).arg(game.level()));
    } else if (!Label1->text().isEmpty()) {
        announcer->announce(spokenStatus(Label1->text()));
        announcer->announceRating(congrat->text());
    } else if (game.level() > 0) {
        announcer->announce(QStringLiteral("Level %1 playing").arg(game.level()));
    } else {
        announcer->announce(
            QStringLiteral("No game yet, F2 starts one. A slower speed gives the speech time. "
                           "At speed 3 or slower every word is said before the next flash"));
    }
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    nameDesktopEntry(*this);
    joinStartupNotification(*this);
    centreOnScreen(*this);
    show();
    board->setFocus(Qt::OtherFocusReason);
    // Should the window not be painted soon (started minimised, say), the game is readied
    // anyway.
    QTimer::singleShot(1000, this, [this] {
        if (!loadPending)
            finishLoad();
    });
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Unscaled from the top-left corner, cropped by the window; the sharper picture where the
    // screen has the pixels for it. The one read ahead is used unless the window opened on a
    // screen of another density.
    const bool sharp = devicePixelRatioF() > 1.0;
    if (background.isNull() || (background.devicePixelRatio() > 1.0) != sharp) {
        QImage picture = backgroundReading.valid() ? backgroundReading.get() : QImage();
        if (picture.isNull() || (picture.devicePixelRatio() > 1.0) != sharp)
            picture = builtInPicture(backgroundPicture(sharp));
        background = QPixmap::fromImage(picture);
        background.setDevicePixelRatio(sharp ? 2 : 1);
    }
    painter.drawPixmap(0, 0, background);
    if (!loadPending) {
        // Runs once this paint has reached the screen.
        loadPending = true;
        QMetaObject::invokeMethod(this, &Form1::finishLoad, Qt::QueuedConnection);
    }
}

void Form1::finishLoad() {
    loadPending = true;
    if (loaded || !engine)
        return;
    engine->setStartupIntervals();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    engine->prepare(static_cast<std::uint64_t>(now.count()));
    // The start-up text "5" stands; from here on every change of the speed text counts.
    connect(speed, &QLineEdit::textChanged, this,
            [this] { forward([](Game& game) { game.speed_Change(); }); });
    sound->load();
    loaded = true;
}

void Form1::closeEvent(QCloseEvent* event) {
    // The game and its timers end with the window: no flash or sound comes after it.
    engine.reset();
    sound.reset();
    event->accept();
}

void Form1::Label4_Click() {
    helpfrm::showHelp();
}

void Form1::setSquareColour(int square, Rgb colour) {
    if (square < 0 || square >= Game::squareCount)
        return;
    shape1[square]->setColour(qColour(colour), isLitColour(square, colour));
}

// Only the flashes of the sequence are said, neither the opening chase nor the player's presses.
void Form1::flashShown(int square) {
    if (square >= 0 && square < Game::squareCount)
        announcer->announce(QString::fromLatin1(squareKeys[square].word));
}

// The turn re-opens after every right press, writing "Your go..." again: only a new text is said.
void Form1::setStatusText(const std::string& text) {
    const QString status = QString::fromStdString(text);
    if (status == Label1->text())
        return;
    Label1->setText(status);
    announcer->announce(spokenStatus(status));
}

void Form1::setRatingText(const std::string& text) {
    const QString rating = QString::fromStdString(text);
    congrat->setText(rating);
    announcer->announceRating(rating);
}

void Form1::setPointer(Pointer pointer) {
    pointerShown = pointer;
    const Qt::CursorShape shape = pointer == Pointer::Busy ? Qt::WaitCursor : Qt::ArrowCursor;
    setCursor(shape);
    speed->setCursor(shape);
}

std::string Form1::speedText() const {
    return speed->text().toStdString();
}

// The game replaces a speed it cannot use: the player is told, the typed keys having been said.
void Form1::setSpeedText(const std::string& text) {
    const QString replacement = QString::fromStdString(text);
    speed->setText(replacement);
    announcer->announce(QStringLiteral("Speed ") + replacement);
}
