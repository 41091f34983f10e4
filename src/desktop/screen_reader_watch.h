#pragma once

#include <QObject>
#include <QTimer>

// Qt's accessibility bridge writes every change of the window to the screen reader's bus, and
// holds each key back for a tenth of a second while the screen reader's registry is asked
// whether it wants it. A bus stopped in the middle of a game answers nothing and takes nothing:
// what Qt writes piles up in the program's memory for as long as it is stopped, and each key
// costs a warning. This asks the registry for a sign of life every second, on the bridge's own
// connection; where none comes within two, it says so once and switches the bridge off, so that
// nothing more is written or held back. It keeps asking, and once the registry answers again
// the bridge is switched back on for the screen reader. It asks only while the program does
// something (a key, a click, a paint), which is when the bridge writes: at rest the program is
// not woken for it. Make it once the QApplication is made.
class ScreenReaderWatch : public QObject {
public:
    ScreenReaderWatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void answered(bool alive);

    QTimer timer;
    bool asking = false;
    bool bridgeSwitchedOff = false;
    bool said = false;
};
