/*
 * Builds the environment for a child program run as a new user: a copy of this process's
 * variables, minus those leading to the real user's settings or session, plus paths into temporary
 * folders. The FreshUser has to outlive the program, because its folders are deleted with it.
 */
#include "fresh_user.h"

#include "private_pulse_audio.h"

bool FreshUser::isValid() const {
    return homeDir.isValid() && runtimeDir.isValid() && nowhere.isValid() &&
           noSoundServer.isValid();
}

QProcessEnvironment FreshUser::environment(const PrivatePulseAudio* soundServer) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "SESSION_MANAGER",
          "PULSE_COOKIE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "XAUTHORITY"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + nowhere.filePath("bus"));
    if (soundServer) {
        // Only the way to the server: its home and runtime folder are not the user's.
        const QProcessEnvironment server = soundServer->environment();
        // value() gives an empty string for a name the server's environment lacks, so that
        // variable would then be set but empty.
        for (const char* name : {"PULSE_SERVER", "PULSE_CLIENTCONFIG"})
            environment.insert(QLatin1String(name), server.value(QLatin1String(name)));
    } else {
        noSoundServer.applyTo(environment);
    }
    return environment;
}
