#pragma once

#include <QWidget>

#include <array>

// Words for a screen reader to say without the keyboard focus moving: each announcement shows a
// notification inside a status bar, and Orca speaks a status bar's notification by its bare name
// as it appears, wherever the focus is. Neither is ever drawn: both are of no size.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& words);

private:
    void showNotice(const QString& words);

    // The screen reader reads a notification's name a little after it has appeared. Each
    // announcement takes the next notification in turn, so a name stays as it was announced
    // for that many announcements after.
    std::array<QWidget*, 8> notices{};
    std::size_t latest = 0;
};
