#pragma once

#include "display_failure.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <vector>

// Qt tells of a display it cannot open in several lines of its own and then aborts with a core
// dump; of an X display lost during the game in one line, and then it calls exit(), which runs
// the global teardown that main() otherwise skips. While a DisplayWatch lives, each of these
// ends the program at once with one line on stderr naming the display, and status 1.
//
// Qt still chooses the platform and the display (its options, its environment variables, its
// fallbacks, its plugin paths): the watch only tells what Qt tried once it has failed, so it
// can never turn away a display that Qt would have opened.
class DisplayWatch {
public:
    // Made before QApplication, with the arguments QApplication is given: holds back Qt's
    // messages until started(), so that a failure is told only in its own one line.
    DisplayWatch(int argc, char** argv);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // QApplication is up: a platform without a screen ends the program; otherwise what was
    // held back goes out as usual, and the watch stays for a display lost later.
    void started();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    bool connectionBroken(QtMsgType type) const;
    [[noreturn]] static void leave(const QString& line);

    static inline DisplayWatch* active = nullptr;
    QtMessageHandler previous = nullptr;
    QStringList tried;
    DisplayNames names;
    std::mutex guard;
    bool starting = true;
    std::vector<HeldMessage> held;
    // Set by started(), before any message is passed on.
    QString platform;
    void* xConnection = nullptr;
};
