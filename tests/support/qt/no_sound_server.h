#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// The way to a sound server that does not exist: libpulse sent there finds none and, told not
// to, starts none of its own, whatever the machine runs.
class NoSoundServer {
public:
    NoSoundServer();
    bool isValid() const;

    // Sends the programs started with this environment there.
    void applyTo(QProcessEnvironment& environment) const;
    // The same for this process: call it before a sound player is loaded.
    void useInThisProcess() const;

private:
    std::vector<std::pair<QString, QString>> clientVariables() const;

    QTemporaryDir directory;
};
