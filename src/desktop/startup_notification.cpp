#include "startup_notification.h"

#include "native_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

// Hands the activation token back once the window has first been painted. The compositor
// activates only a window it already shows, and a token serves once: handed back as the window
// is shown, before it has anything on the screen, the token is spent and the window is left
// where a new window goes, behind a terminal that has the focus, say.
class ActivationOnFirstPaint : public QObject {
public:
    explicit ActivationOnFirstPaint(QWidget& window) : QObject(&window), window(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window && event->type() == QEvent::Paint) {
            window.removeEventFilter(this);
            // Once the painting has been handed to the compositor, which follows it.
            QMetaObject::invokeMethod(
                &window, [target = &window] { target->activateWindow(); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window;
};

} // namespace

void joinStartupNotification(QWidget& window) {
    carryStartupId(window);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
        new ActivationOnFirstPaint(window);
}
