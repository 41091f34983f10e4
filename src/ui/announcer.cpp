#include "announcer.h"

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget*& notice : notices) {
        notice = new QWidget(this);
        notice->setGeometry(0, 0, 0, 0);
        notice->hide();
    }
}

void Announcer::announce(const QString& words) {
    // Shown once the handler that asked has returned: telling the accessibility bridge takes a
    // while, and the game's own drawing, a light-off or the turn, must not wait for it.
    QMetaObject::invokeMethod(
        this, [this, words] { showNotice(words); }, Qt::QueuedConnection);
}

void Announcer::showNotice(const QString& words) {
    notices[latest]->hide();
    latest = (latest + 1) % notices.size();
    QWidget* notice = notices[latest];
    notice->setAccessibleName(words);
    notice->show();
}
