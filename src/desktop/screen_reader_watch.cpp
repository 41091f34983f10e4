#include "screen_reader_watch.h"

#include "screen_reader_bus.h"

#include <QEvent>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

constexpr int askEvery = 1000;

// How long the registry may take over a ping. It answers within milliseconds even while it
// hands a key to a screen reader; a bus that is stopped never does.
constexpr int patience = 2000;

// Qt's bridge opens its connection to the screen reader's bus under this name, once a screen
// reader is there.
const QString bridgeConnection = QStringLiteral("a11y");

QPlatformAccessibility* bridge() {
    const QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

// The bridge's parts, found by their class names: Qt keeps their headers to itself.
QObject* bridgePart(const char* className) {
    auto* root = dynamic_cast<QObject*>(bridge());
    if (!root)
        return nullptr;
    for (QObject* part : root->findChildren<QObject*>())
        if (part->inherits(className))
            return part;
    return nullptr;
}

void switchBridge(bool on) {
    QPlatformAccessibility* accessibility = bridge();
    if (!accessibility)
        return;
    accessibility->setActive(on);
    if (on) {
        // Asks the registry again which events its listeners want, and so whether keys go to
        // them first, as the bridge does when a listener comes or goes.
        if (QObject* adaptor = bridgePart("AtSpiAdaptor"))
            QMetaObject::invokeMethod(adaptor, "eventListenerRegistered", Q_ARG(QString, {}),
                                      Q_ARG(QString, {}));
    } else if (QObject* keys = bridgePart("QSpiApplicationAdaptor")) {
        // Keys then reach the window at once, not after a question nobody answers.
        QCoreApplication::instance()->removeEventFilter(keys);
    }
}

} // namespace

ScreenReaderWatch::ScreenReaderWatch() {
    timer.setSingleShot(true);
    timer.setInterval(askEvery);
    QObject::connect(&timer, &QTimer::timeout, [this] { ask(); });
    QCoreApplication::instance()->installEventFilter(this);
}

bool ScreenReaderWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Paint:
        if (!timer.isActive() && !asking)
            timer.start();
        break;
    default:
        break;
    }
    return false;
}

void ScreenReaderWatch::ask() {
    if (asking)
        return;
    const QDBusConnection connection(bridgeConnection);
    if (!connection.isConnected())
        return;
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    asking = true;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(ping, patience), &timer);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &timer,
                     [this](QDBusPendingCallWatcher* call) {
                         const QDBusError::ErrorType error = call->error().type();
                         call->deleteLater();
                         // Any answer, an error too, comes from a bus that is there.
                         answered(error != QDBusError::NoReply && error != QDBusError::Timeout &&
                                  error != QDBusError::TimedOut);
                     });
}

void ScreenReaderWatch::answered(bool alive) {
    asking = false;
    if (alive == !bridgeSwitchedOff)
        return;
    if (!alive && !said) {
        sayScreenReaderBusSilent();
        said = true;
    }
    bridgeSwitchedOff = !alive;
    switchBridge(alive);
}
