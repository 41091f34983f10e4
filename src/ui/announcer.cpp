#include "announcer.h"

#include <QThread>

#include <utility>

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
    queue(waiting, words);
}

void Announcer::announceRating(const QString& rating) {
    queue(waitingRatings, rating);
}

void Announcer::dropWaiting() {
    waiting.clear();
    waitingRatings.clear();
}

void Announcer::queue(QStringList& list, const QString& words) {
    // The waiting words are shared with the queued call below without a lock.
    Q_ASSERT(QThread::currentThread() == thread());
    if (words.isEmpty())
        return;
    list.append(words);
    if (std::exchange(sayingPosted, true))
        return;
    // Said once the handler that asked has returned: telling the accessibility bridge takes a
    // while, and the game's own drawing, a light-off or the turn, must not wait for it.
    QMetaObject::invokeMethod(this, &Announcer::sayWaiting, Qt::QueuedConnection);
}

void Announcer::sayWaiting() {
    sayingPosted = false;
    for (const QString& words : std::exchange(waiting, {}))
        showNotice(words);
    for (const QString& rating : std::exchange(waitingRatings, {}))
        showNotice(rating);
}

void Announcer::showNotice(const QString& words) {
    notices[latest]->hide();
    latest = (latest + 1) % notices.size();
    QWidget* notice = notices[latest];
    notice->setAccessibleName(words);
    notice->show();
}
