#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// What the program decides when Qt's display fails, worked out from what it knows itself: the
// platform plugins Qt tries, the display names it was given and the state of the connection.
// Qt's own words refine the line where they are the ones Qt 6.4 uses, and otherwise follow it
// as its tail, so a reworded message still ends in one line naming the display.

// The display names the program was given; the X one empty when there was none.
struct DisplayNames {
    QString x;
    QString wayland;
};

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// Where Qt looks for its display, as QGuiApplication chooses it on Linux.
struct PlatformChoice {
    QStringList arguments;  // the program's arguments after its name
    QByteArray qpaPlatform; // QT_QPA_PLATFORM
    bool displaySet = false;
    bool waylandDisplaySet = false;
    bool waylandSession = false; // XDG_SESSION_TYPE is "wayland"
};

// The platform plugins Qt tries, in its order, each without its arguments.
QStringList platformsTried(const PlatformChoice& choice);

// The names as the program reads them: the last -display (or --display) wins over DISPLAY, and
// Wayland's default socket stands in for an unset WAYLAND_DISPLAY.
DisplayNames displayNames(const QStringList& arguments, const QString& display,
                          const std::optional<QString>& waylandDisplay);

// The display a platform shows on, as a line names it: "the X display :1".
QString displayOf(const QString& platform, const DisplayNames& names);

// The line for a start that Qt gave up on with the fatal message, every plugin tried failed.
QString startFailure(const QStringList& tried, const DisplayNames& names,
                     const std::vector<HeldMessage>& held, const QString& fatal);

// The line for a platform that started without a single screen, nothing when it has one.
std::optional<QString> screenlessStart(const QString& platform, const DisplayNames& names,
                                       int screens, const std::vector<HeldMessage>& held);

// The line for a message during the game that tells of the display lost, nothing for any other
// message. connectionBroken: the program's own look at the platform's connection when the
// message came.
std::optional<QString> runFailure(const QString& platform, const DisplayNames& names,
                                  const QString& text, bool connectionBroken);
