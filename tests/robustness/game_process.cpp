/*
 * Drives a child program from outside through xdotool and judges its state by pixels grabbed from
 * the screen. start() has to succeed first: it finds the window id that closeWithKeys() sends keys
 * to, and the origin that clicks and screenshots are offset by. Waiting runs through waitFor(),
 * which keeps Qt's event loop turning so that the process state stays current.
 */
#include "game_process.h"
#include "colour_table.h"

#include "process_ending.h"
#include "xdotool.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

// The area each screenshot covers. Every point read from one has to lie inside it: the status box,
// for instance, ends at x 144 and y 112.
constexpr QSize windowSize{425, 371};

bool isWhite(QRgb pixel) {
    return qRed(pixel) > 0xe0 && qGreen(pixel) > 0xe0 && qBlue(pixel) > 0xe0;
}

} // namespace

GameProcess::GameProcess(const QString& program, const QProcessEnvironment& environment) {
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
}

GameProcess::~GameProcess() {
    killProcess(process);
}

// The condition is tested before the deadline, so it runs at least once even with a limit of 0,
// and once more after the last pause.
bool GameProcess::waitFor(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QString GameProcess::findWindow(const QString& title) {
    // The anchors keep a longer title that merely contains this one from matching. If several
    // windows match, the first id printed is taken.
    const auto found =
        xdotool::run({"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)});
    return found ? found->section('\n', 0, 0) : QString();
}

bool GameProcess::start(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(milliseconds)) {
        problem = QStringLiteral("it did not start: %1").arg(process.errorString());
        return false;
    }
    const auto running = [this] { return process.state() == QProcess::Running; };
    const int left = milliseconds - int(clock.elapsed());
    // The wait also stops when the program ends, so that a crash at start does not use up the
    // whole limit; hence running() is asked again afterwards.
    if (!waitFor([&] { return !running() || !(windowId = findWindow("Korvelin")).isEmpty(); },
                 left) ||
        !running()) {
        problem = running() ? QStringLiteral("no window appeared")
                            : QStringLiteral("it ended before showing a window");
        return false;
    }
    windowAfter = clock.elapsed();
    const auto geometry = xdotool::run({"getwindowgeometry", "--shell", windowId});
    if (!geometry) {
        problem = QStringLiteral("xdotool cannot tell where the window is");
        return false;
    }
    // Each line has the form KEY=value, such as X=12; keys other than X and Y are skipped.
    for (const QString& line : geometry->split('\n')) {
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "X")
            origin.setX(value.toInt());
        else if (key == "Y")
            origin.setY(value.toInt());
    }
    // This has to follow the reading of the origin, since boardDrawn() grabs the screen there.
    if (!waitFor([&] { return !running() || boardDrawn(); }, milliseconds - int(clock.elapsed())) ||
        !running()) {
        problem = QStringLiteral("the board was not drawn");
        return false;
    }
    boardAfter = clock.elapsed();
    return true;
}

void GameProcess::click(QPoint at) const {
    // Not "mousemove --sync": it waits for a motion, and there is none when the pointer is there
    // already. The server takes the move and the click in the order they are sent.
    const QPoint screen = origin + at;
    xdotool::run(
        {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
}

bool GameProcess::pressKeys(const QString& window, const QString& keys) const {
    return xdotool::run({"windowfocus", "--sync", window, "key", "--clearmodifiers", keys})
        .has_value();
}

QImage GameProcess::screenshot() const {
    // Window 0 is the whole screen, so anything lying over the game's window is in the picture
    // too.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), windowSize.width(), windowSize.height())
        .toImage();
}

bool GameProcess::boardDrawn() const {
    const QImage shot = screenshot();
    // The mask drops the alpha byte, leaving only the colour to compare. One square not yet dim is
    // enough to say no.
    for (int square = 0; square < 4; ++square)
        if ((shot.pixel(squareCentres[square]) & 0xffffff) != packed(dimColour(square)))
            return false;
    return true;
}

int GameProcess::litSquare() const {
    const QImage shot = screenshot();
    for (int square = 0; square < int(squareCentres.size()); ++square)
        if ((shot.pixel(squareCentres[std::size_t(square)]) & 0xffffff) ==
            packed(litColour(square)))
            return square;
    return -1;
}

bool GameProcess::statusShown() const {
    const QImage shot = screenshot();
    // QRect's bottom() and right() are the last row and column inside it, hence <=.
    for (int y = statusBox.top(); y <= statusBox.bottom(); ++y)
        for (int x = statusBox.left(); x <= statusBox.right(); ++x)
            if (isWhite(shot.pixel(x, y)))
                return true;
    return false;
}

qint64 GameProcess::closeWithKeys(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    pressKeys(windowId, QStringLiteral("ctrl+q"));
    // The time spent sending the keys counts against the limit. If they could not be sent, that
    // shows only as a program that does not end.
    if (!process.waitForFinished(milliseconds - int(clock.elapsed()))) {
        killProcess(process);
        return -1;
    }
    return clock.elapsed();
}

bool GameProcess::exitedCleanly() const {
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
}

QStringList GameProcess::errorLines() {
    // Reading empties the process's buffer, so the text is gathered in a member and each call
    // returns all lines so far.
    errors += process.readAllStandardError();
    return QString::fromLocal8Bit(errors).split('\n', Qt::SkipEmptyParts);
}

QString GameProcess::output() {
    printed += process.readAllStandardOutput();
    return QString::fromLocal8Bit(printed);
}
