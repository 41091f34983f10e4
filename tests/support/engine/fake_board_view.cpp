/*
 * Each setter stores its value in a public field and then appends one Change stamped by the
 * injected clock, so the fields show the board now and the log shows how it got there. The queries
 * lightings and statusTimes filter the log, while allDim compares the current squares. The speed
 * text is the exception: it goes to the listener and not into the log.
 */
#include "fake_board_view.h"

std::vector<FakeBoardView::Lighting> FakeBoardView::lightings(std::int64_t from) const {
    std::vector<Lighting> found;
    for (const Change& change : changes)
        if (change.kind == Change::Square && change.time >= from &&
            isLitColour(change.square, change.colour))
            found.push_back({change.time, change.square});
    return found;
}

std::vector<std::int64_t> FakeBoardView::statusTimes(const std::string& text) const {
    std::vector<std::int64_t> found;
    for (const Change& change : changes)
        if (change.kind == Change::Status && change.text == text)
            found.push_back(change.time);
    return found;
}

bool FakeBoardView::allDim() const {
    for (int square = 0; square < int(squares.size()); ++square)
        if (squares[square] != dimColour(square))
            return false;
    return true;
}

void FakeBoardView::setSquareColour(int square, Rgb colour) {
    // at() throws for a square outside 0 to 3, so a bad index leaves no log entry.
    squares.at(static_cast<std::size_t>(square)) = colour;
    changes.push_back({Change::Square, clock(), square, colour, {}, {}});
}

void FakeBoardView::setStatusText(const std::string& text) {
    status = text;
    changes.push_back({Change::Status, clock(), -1, {}, text, {}});
}

void FakeBoardView::setRatingText(const std::string& text) {
    rating = text;
    changes.push_back({Change::Rating, clock(), -1, {}, text, {}});
}

void FakeBoardView::setPointer(Pointer pointer) {
    pointerShown = pointer;
    changes.push_back({Change::PointerKind, clock(), -1, {}, {}, pointer});
}

void FakeBoardView::setSpeedText(const std::string& text) {
    // A text box reports a change only when its text really changes.
    if (text == speed)
        return;
    // Stored before the listener runs, so a handler that reads speedText() gets the new text.
    speed = text;
    if (onSpeedChanged)
        onSpeedChanged();
}
