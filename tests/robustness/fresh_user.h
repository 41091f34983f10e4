#pragma once

#include "no_sound_server.h"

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
    bool isValid() const;
    QString home() const { return homeDir.path(); }
    QString runtime() const { return runtimeDir.path(); }

    // This process's environment as this user's, on the display this process uses, with the
    // sound server given, or with none.
    QProcessEnvironment environment(const PrivatePulseAudio* soundServer = nullptr) const;

private:
    QTemporaryDir homeDir;
    QTemporaryDir runtimeDir;
    // Where the session bus that does not exist would be, and the way to no sound server, outside
    // both, so that what the program leaves in them is all its own.
    QTemporaryDir nowhere;
    NoSoundServer noSoundServer;
};
