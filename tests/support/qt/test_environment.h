#pragma once

#include "no_sound_server.h"
#include "xvfb_server.h"

#include <QString>
#include <QTemporaryDir>

// How a test process sets itself up before its Qt application exists. It always has a runtime
// folder (Qt warns without one): its own, unless it was given one.
class TestEnvironment {
public:
    TestEnvironment();

    // Neither this process nor any program it starts finds a sound server but one a test starts
    // itself, and none plays into the machine's.
    bool shutOutSoundServers();
    // The widgets on the offscreen platform, unless another was chosen.
    void useOffscreenPlatform();
    // Starts a private X server and puts this process, and the programs it starts, on it; false,
    // with error(), if it cannot.
    bool usePrivateDisplay();
    QString error() const { return problem; }

private:
    QTemporaryDir runtime;
    NoSoundServer noSoundServer;
    XvfbServer display;
    QString problem;
};
