#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class PrivatePulseAudio;

// A user who has never run anything: an empty home, with the XDG folders left to their defaults
// under it, and a fresh runtime folder. Nothing of the machine's real user (its session bus,
// its sound server, its settings) reaches a program run as this user, and there is no session
// bus: libdbus is sent to a socket that does not exist, so it does not launch one either.
class FreshUser {
public:
    FreshUser();
    bool isValid() const;
    QString home() const { return homeDir.path(); }
    QString runtime() const { return runtimeDir.path(); }

    // This process's environment as this user's, on the display this process uses, with the
    // sound server given. With none, libpulse is sent to a socket that does not exist and may
    // not start a server itself.
    QProcessEnvironment environment(const PrivatePulseAudio* soundServer = nullptr) const;

private:
    QTemporaryDir homeDir;
    QTemporaryDir runtimeDir;
    // Where the sockets that do not exist would be, outside both, so that what the program
    // leaves in them is all its own.
    QTemporaryDir nowhere;
};
