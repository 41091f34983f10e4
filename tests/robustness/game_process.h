#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The real program run as a player runs it, on the private X server this process uses, and
// watched from outside: its window through xdotool and the screen, its stderr and its exit.
class GameProcess {
public:
    // Places in the main window, in its own pixels.
    static constexpr QPoint restartButton{208, 172};
    static constexpr std::array<QPoint, 4> squareCentres{
        {{208, 68}, {320, 172}, {208, 276}, {96, 172}}};

    GameProcess(const QString& program, const QProcessEnvironment& environment);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the program and waits until its window is mapped and the board drawn on it; false,
    // with error(), if that does not happen within the limit.
    bool start(int milliseconds = 10000);
    QString error() const { return problem; }
    // From the start to the window being on the screen, and to the board being drawn in it.
    qint64 msToWindow() const { return windowAfter; }
    qint64 msToBoard() const { return boardAfter; }

    QString window() const { return windowId; }
    qint64 processId() const { return process.processId(); }
    void click(QPoint at) const;
    // Gives the window the keyboard focus and types the keys (xdotool's names, "ctrl+q").
    bool pressKeys(const QString& window, const QString& keys) const;
    // The id of a visible window of that title, or an empty string.
    static QString findWindow(const QString& title);

    QImage screenshot() const;
    // The status label's box, where "Your go..." and the score are written.
    static constexpr QRect statusBox{16, 16, 129, 97};
    bool boardDrawn() const;
    // The square shown lit, or -1 if none is.
    int litSquare() const;
    // The status label holds text: after a restart, the first flash has been shown and the
    // player's turn has come.
    bool statusShown() const;

    // Runs the event loop until done() holds; false if it does not within the limit.
    static bool waitFor(const std::function<bool()>& done, int milliseconds);

    // Closes the main window with Ctrl+Q and waits for the program to end. The time it took,
    // or -1 if it did not end within the limit (it is killed then).
    qint64 closeWithKeys(int milliseconds);
    bool exitedCleanly() const;
    int exitCode() const { return process.exitCode(); }
    QStringList errorLines();
    QString output();

private:
    QProcess process;
    QString problem;
    QString windowId;
    QPoint origin;
    qint64 windowAfter = -1;
    qint64 boardAfter = -1;
    QByteArray errors;
    QByteArray printed;
};
