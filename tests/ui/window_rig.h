#pragma once

#include "click_label.h"
#include "form1.h"
#include "game.h"
#include "square_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

#include <memory>

// The main window as the program starts it, with the sound files of the build beside it.
struct WindowRig {
    WindowRig() : window(std::make_unique<Form1>(QStringLiteral(KORVELIN_PROGRAM_DIR))) {
        window->Form_Load();
        started = QTest::qWaitForWindowExposed(window.get()) &&
                  QTest::qWaitFor([this] { return window->isLoaded(); }, 5000);
    }

    Game& game() const { return *window->game(); }

    // Waits for the player's turn; false if it does not come within the limit.
    bool waitForTurn(int milliseconds = 10000) const {
        return QTest::qWaitFor([this] { return window->game() && game().inputOpen; }, milliseconds);
    }

    void click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton); }
    void press(QWidget* widget) const { QTest::mousePress(widget, Qt::LeftButton); }

    std::unique_ptr<Form1> window;
    bool started = false;
};
