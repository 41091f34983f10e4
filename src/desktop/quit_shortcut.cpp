#include "quit_shortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Ctrl+Q is read as a key press on the window and on every control in it, never as a shortcut:
// Qt turns a press that matches a shortcut into a shortcut event before its accessibility bridge
// has passed the press on, and a screen reader then never hears it.
class QuitKey : public QObject {
public:
    explicit QuitKey(QWidget& window) : QObject(&window) {
        window.installEventFilter(this);
        for (QWidget* control : window.findChildren<QWidget*>())
            control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Q ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        if (!key->isAutoRepeat()) {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        }
        return true;
    }
};

} // namespace

void addQuitShortcut(QWidget& window) {
    new QuitKey(window);
}
