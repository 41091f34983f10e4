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
    notices[latest]->hide();
    latest = (latest + 1) % notices.size();
    QWidget* notice = notices[latest];
    notice->setAccessibleName(words);
    notice->show();
}
