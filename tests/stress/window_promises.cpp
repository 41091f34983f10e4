/*
 * Copies what the widgets show into a ShownBoard, has brokenPromises() judge it against the game,
 * then adds two checks made on the widgets themselves: lit marks and pointer shapes.
 */
#include "window_promises.h"

#include "form1.h"
#include "invariants.h"
#include "square_panel.h"

#include <QLabel>
#include <QLineEdit>

std::vector<std::string> windowBrokenPromises(const Form1& window) {
    const Game* game = window.game();
    // An empty result also means there was no game to check, so ScriptedPlayer::checkPass() looks
    // for a closed window itself first.
    if (!game)
        return {};
    ShownBoard board;
    for (int square = 0; square < Game::squareCount; ++square) {
        const QColor shown = window.shape1[square]->colour();
        board.squares[square] = {static_cast<std::uint8_t>(shown.red()),
                                 static_cast<std::uint8_t>(shown.green()),
                                 static_cast<std::uint8_t>(shown.blue())};
    }
    board.status = window.Label1->text().toStdString();
    board.rating = window.congrat->text().toStdString();
    std::vector<std::string> broken = brokenPromises(*game, board);

    // A screen reader learns of a flash from the square's lit state, so it must match the colour.
    for (int square = 0; square < Game::squareCount; ++square) {
        // Any colour but the lit one counts as dim here: a square marked lit in some third colour
        // is reported too.
        const bool litColour = board.squares[square] == game->colours()[square][1];
        if (window.shape1[square]->isLit() != litColour)
            broken.push_back("square " + std::to_string(square) + " is marked " +
                             (litColour ? "dim" : "lit") + " while it shows its " +
                             (litColour ? "lit" : "dim") + " colour");
    }
    const Qt::CursorShape shape =
        window.pointer() == Pointer::Busy ? Qt::WaitCursor : Qt::ArrowCursor;
    // The speed box is asked separately because a line edit sets a text cursor of its own and
    // would not follow the window's.
    if (window.cursor().shape() != shape || window.speed->cursor().shape() != shape)
        broken.push_back("the pointer's shape is not the one the game set");
    return broken;
}
