/*
 * Writes a client configuration that forbids autospawn and names a socket that is never created,
 * both in one temporary directory. The directory goes with the object, so it must outlive the
 * clients sent there.
 */
#include "no_sound_server.h"

#include <QFile>

NoSoundServer::NoSoundServer() {
    QFile config(directory.filePath("client.conf"));
    if (config.open(QIODevice::WriteOnly))
        config.write("autospawn = no\n");
}

// The constructor cannot return a failure, so a configuration file that could not be created shows
// up here.
bool NoSoundServer::isValid() const {
    return directory.isValid() && QFile::exists(directory.filePath("client.conf"));
}

std::vector<std::pair<QString, QString>> NoSoundServer::clientVariables() const {
    return {
        {QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + directory.filePath("none")},
        {QStringLiteral("PULSE_CLIENTCONFIG"), directory.filePath("client.conf")},
    };
}

void NoSoundServer::applyTo(QProcessEnvironment& environment) const {
    for (const auto& [name, value] : clientVariables())
        environment.insert(name, value);
}

void NoSoundServer::useInThisProcess() const {
    for (const auto& [name, value] : clientVariables())
        qputenv(name.toLatin1().constData(), QFile::encodeName(value));
}
