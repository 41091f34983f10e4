#pragma once

#include "click_label.h"
#include "form1.h"
#include "game.h"
#include "qt_timer_factory.h"
#include "random_source.h"
#include "sound_player.h"
#include "square_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

#include <memory>

// The main window as the program starts it, with the sound files of the build beside it: on the
// real timers and a clock-seeded random source, or on a test's own (the manual clock, a chosen
// sequence).
struct WindowRig {
    explicit WindowRig(TimerFactory* timers = nullptr, RandomSource* random = nullptr)
        : window(std::make_unique<Form1>(programDirectory(), timers ? *timers : realTimers,
                                         random ? *random : realRandom,
                                         std::make_unique<SoundPlayer>(programDirectory()))) {
        window->Form_Load();
        started = QTest::qWaitForWindowExposed(window.get()) &&
                  QTest::qWaitFor([this] { return window->isLoaded(); }, 5000);
    }

    static QString programDirectory() { return QStringLiteral(KORVELIN_PROGRAM_DIR); }

    Game& game() const { return *window->game(); }

    // Waits for the player's turn; false if it does not come within the limit.
    bool waitForTurn(int milliseconds = 10000) const {
        return QTest::qWaitFor([this] { return window->game() && game().inputOpen(); },
                               milliseconds);
    }

    void click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton); }
    void press(QWidget* widget) const { QTest::mousePress(widget, Qt::LeftButton); }

    QtTimerFactory realTimers;
    MersenneRandom realRandom;
    std::unique_ptr<Form1> window;
    bool started = false;
};
