#include "quit_shortcut.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

void addQuitShortcut(QWidget& window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}
