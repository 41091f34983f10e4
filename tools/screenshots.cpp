// Takes the screenshots the AppStream metadata shows: the real program, started on a private X
// server with no window manager and no sound, driven with xdotool and read off that server.
// Each picture is a window's own area, without a frame: a frame would be whatever window manager
// took it, not the one the user has, and software centres set the picture on their own page.
//   korvelin_screenshots OUTPUT_FOLDER
// writes main-window.png (the board at rest), help-window.png (the help, F1) and playing.png
// (a flash of the first round, after F2). The game seeds itself from the clock, so which square
// is lit in playing.png changes from run to run; the other two are the same every time. Exits
// with 77 where Xvfb or xdotool is missing.

#include "colour_table.h"
#include "no_sound_server.h"
#include "process_ending.h"
#include "xdotool.h"
#include "xvfb_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int cannotRun = 77;

// The middle of each square in the main window.
constexpr std::array<QPoint, 4> squareCentres{{{208, 68}, {320, 172}, {208, 276}, {96, 172}}};

void complain(const QString& problem) {
    std::fprintf(stderr, "korvelin_screenshots: %s\n", qPrintable(problem));
}

QImage grab(WId window) {
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// How each square is shown: 0 dim, 1 lit, -1 neither (the window is not drawn yet, or a
// square is on its way between the two).
std::array<int, 4> squareShades(const QImage& board) {
    std::array<int, 4> shades{-1, -1, -1, -1};
    for (int square = 0; square < 4; ++square) {
        const QPoint centre = squareCentres[square];
        if (!board.rect().contains(centre))
            continue;
        const QRgb shown = board.pixel(centre) & 0xffffff;
        if (shown == packed(dimColour(square)))
            shades[square] = 0;
        else if (shown == packed(litColour(square)))
            shades[square] = 1;
    }
    return shades;
}

bool allDim(const QImage& board) {
    return squareShades(board) == std::array<int, 4>{};
}

bool oneLit(const QImage& board) {
    int lit = 0;
    for (const int shade : squareShades(board)) {
        if (shade < 0)
            return false;
        lit += shade;
    }
    return lit == 1;
}

// The window once it shows what is wanted and has stopped changing: the same for half a second.
std::optional<QImage> stillPicture(WId window, const std::function<bool(const QImage&)>& wanted) {
    QElapsedTimer waited;
    waited.start();
    QImage last;
    int unchanged = 0;
    while (waited.elapsed() < 15000) {
        const QImage shot = grab(window);
        unchanged = !shot.isNull() && shot == last && wanted(shot) ? unchanged + 1 : 0;
        if (unchanged == 5)
            return shot;
        last = shot;
        QThread::msleep(100);
    }
    return std::nullopt;
}

// The first picture that shows what is wanted; a flash is lit for a tenth of a second, so the
// window is read as often as it can be.
std::optional<QImage> firstPicture(WId window, const std::function<bool(const QImage&)>& wanted) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QImage shot = grab(window);
        if (wanted(shot))
            return shot;
    }
    return std::nullopt;
}

// The program's visible window of that title, once it has appeared.
std::optional<QString> findWindow(const QProcess& program, const QString& title) {
    const auto found = xdotool::run({"search", "--sync", "--all", "--onlyvisible", "--pid",
                                     QString::number(program.processId()), "--name",
                                     QStringLiteral("^%1$").arg(title)});
    if (!found || found->isEmpty()) {
        complain(QStringLiteral("the %1 window did not appear").arg(title));
        return std::nullopt;
    }
    return found->section('\n', 0, 0);
}

bool windowGone(const QProcess& program, const QString& title) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        // xdotool fails when it finds no window.
        if (!xdotool::run({"search", "--all", "--onlyvisible", "--pid",
                           QString::number(program.processId()), "--name",
                           QStringLiteral("^%1$").arg(title)}))
            return true;
        QThread::msleep(50);
    }
    complain(QStringLiteral("the %1 window did not close").arg(title));
    return false;
}

bool press(const QString& window, const QString& key) {
    if (xdotool::run({"windowfocus", "--sync", window, "key", key}))
        return true;
    complain(QStringLiteral("xdotool could not press %1").arg(key));
    return false;
}

bool save(const std::optional<QImage>& picture, const QDir& folder, const QString& name,
          const QString& what) {
    if (!picture) {
        complain(QStringLiteral("the window never showed %1").arg(what));
        return false;
    }
    if (picture->save(folder.filePath(name), "PNG"))
        return true;
    complain(QStringLiteral("cannot write %1").arg(folder.filePath(name)));
    return false;
}

// Only what the program needs, so that the desktop this is run from (its theme, scale or
// fonts settings) shows in no picture.
QProcessEnvironment programEnvironment(const QTemporaryDir& home, const QString& display,
                                       const NoSoundServer& noSound) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    noSound.applyTo(environment);
    return environment;
}

bool takeScreenshots(QProcess& program, const QDir& folder) {
    const auto board = findWindow(program, QStringLiteral("Korvelin"));
    if (!board)
        return false;
    const WId boardId = board->toULongLong();
    // The window active, as it is when the player sits at it.
    if (!xdotool::run({"windowfocus", "--sync", *board})) {
        complain(QStringLiteral("xdotool cannot give the board the focus"));
        return false;
    }
    if (!save(stillPicture(boardId, allDim), folder, QStringLiteral("main-window.png"),
              QStringLiteral("the board at rest")))
        return false;

    if (!press(*board, QStringLiteral("F1")))
        return false;
    const auto help = findWindow(program, QStringLiteral("Help"));
    if (!help)
        return false;
    if (!save(stillPicture(help->toULongLong(), [](const QImage&) { return true; }), folder,
              QStringLiteral("help-window.png"), QStringLiteral("the help")))
        return false;
    if (!press(*help, QStringLiteral("Escape")) || !windowGone(program, QStringLiteral("Help")))
        return false;

    if (!press(*board, QStringLiteral("F2")))
        return false;
    // The squares light in turn as a new game opens, before the sequence is played.
    QThread::msleep(300);
    return save(firstPicture(boardId, oneLit), folder, QStringLiteral("playing.png"),
                QStringLiteral("a square lit"));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvelin_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        complain(QStringLiteral("cannot make %1").arg(folder.path()));
        return 1;
    }
    if (!xdotool::installed()) {
        complain(QStringLiteral("xdotool is not installed (Debian package xdotool)"));
        return cannotRun;
    }
    XvfbServer display;
    if (!display.start()) {
        complain(display.error());
        return cannotRun;
    }
    const QTemporaryDir home;
    const NoSoundServer noSound;
    if (!home.isValid() || !noSound.isValid()) {
        complain(QStringLiteral("cannot make a scratch folder"));
        return 1;
    }
    // This process reads the windows off the private server, at its pixels' own size.
    qputenv("DISPLAY", display.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                                "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        qunsetenv(scaling);
    QGuiApplication app(argc, argv);
    // The pointer out of the way, so that no button shows it hovering.
    if (!xdotool::run({"mousemove", "0", "0"})) {
        complain(QStringLiteral("xdotool cannot move the pointer"));
        return 1;
    }

    QProcess program;
    program.setProgram(QStringLiteral(KORVELIN_BINARY));
    program.setProcessEnvironment(programEnvironment(home, display.display(), noSound));
    // What the program says matters only if a picture could not be taken: without a sound
    // server it always says so.
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start();
    if (!program.waitForStarted()) {
        complain(QStringLiteral("cannot start %1").arg(program.program()));
        return 1;
    }
    const bool taken = takeScreenshots(program, folder);
    endProcess(program, 5000);
    if (!taken)
        std::fputs(program.readAllStandardError().constData(), stderr);
    return taken ? 0 : 1;
}
