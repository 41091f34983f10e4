/*
 * Keeps the board's current values in fields and logs each square, status, rating and pointer
 * change with the clock's time. Whether a square counts as lit is judged from its colour alone,
 * the same way for the log in lightings and for the current squares in allDim. Speed text is
 * passed to the listener instead of being logged.
 */
#include "fake_board_view.h"

namespace {

// Every lit colour has a full channel; no dim colour has one.
bool isLit(Rgb colour) {
    // One channel at 255 is enough, so (255, 0, 0) is lit and (254, 254, 254) is not.
    return colour.red == 255 || colour.green == 255 || colour.blue == 255;
}

} // namespace

std::vector<FakeBoardView::Lighting> FakeBoardView::lightings(std::int64_t from) const {
    std::vector<Lighting> found;
    for (const Change& change : changes)
        if (change.kind == Change::Square && change.time >= from && isLit(change.colour))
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
    for (Rgb colour : squares)
        if (isLit(colour))
            return false;
    return true;
}

void FakeBoardView::setSquareColour(int square, Rgb colour) {
    // The bounds check throws before the log is touched.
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
    // Must precede the callback: a handler that sets this same text again then returns at the
    // comparison above instead of recursing.
    speed = text;
    if (onSpeedChanged)
        onSpeedChanged();
}
