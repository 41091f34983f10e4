#include "startup_notification.h"

#include "native_window.h"

#include <QGuiApplication>
#include <QWidget>

void joinStartupNotification(QWidget& window) {
    carryStartupId(window);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
        // Once it has been shown: the token is handed back with the window's surface.
        QMetaObject::invokeMethod(
            &window, [&window] { window.activateWindow(); }, Qt::QueuedConnection);
}
