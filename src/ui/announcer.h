#pragma once

#include <QStringList>
#include <QWidget>

#include <array>

// Words for a screen reader to say without the keyboard focus moving: each announcement shows a
// notification inside a status bar, and Orca speaks a status bar's notification by its bare name
// as it appears, wherever the focus is. Neither is ever drawn: both are of no size.
//
// This is where the order of what is said is decided. Words asked for while a handler runs are
// said once it has returned, in the order asked, and a rating after all of them: a wrong click
// sets the rating before the score, and the score is said first. Empty words are not said.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    // A flash's colour or a status.
    void announce(const QString& words);
    // A rating, said after the rest of what was asked for with it.
    void announceRating(const QString& rating);
    // Forgets whatever is still waiting to be said, so that what is asked for next is said in
    // its place rather than after it.
    void dropWaiting();

private:
    void queue(QStringList& list, const QString& words);
    void sayWaiting();
    void showNotice(const QString& words);

    QStringList waiting;
    QStringList waitingRatings;
    bool sayingPosted = false;
    // The screen reader reads a notification's name a little after it has appeared. Each
    // announcement takes the next notification in turn, so a name stays as it was announced
    // for that many announcements after.
    std::array<QWidget*, 8> notices{};
    std::size_t latest = 0;
};
