#pragma once

#include "board_view.h"
#include "colour_table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The board as a window would hold it, with a timestamped log of every change. Like the real
// window, it reports each change of the speed text to its listener, whoever made it.
class FakeBoardView : public BoardView {
public:
    struct Change {
        enum Kind { Square, Status, Rating, PointerKind } kind;
        std::int64_t time;
        int square = -1;
        Rgb colour{};
        std::string text;
        Pointer pointer = Pointer::Normal;
    };

    explicit FakeBoardView(std::function<std::int64_t()> clock) : clock(std::move(clock)) {}

    void setSquareColour(int square, Rgb colour) override;
    void setStatusText(const std::string& text) override;
    void setRatingText(const std::string& text) override;
    Pointer pointer() const override { return pointerShown; }
    void setPointer(Pointer pointer) override;
    std::string speedText() const override { return speed; }
    void setSpeedText(const std::string& text) override;

    struct Lighting {
        std::int64_t time;
        int square;
        friend bool operator==(const Lighting&, const Lighting&) = default;
    };
    // Every time a square was set to its lit colour, from the given time on.
    std::vector<Lighting> lightings(std::int64_t from = 0) const;
    // The times the status was set to this text.
    std::vector<std::int64_t> statusTimes(const std::string& text) const;
    bool allDim() const;

    // What the player does in the speed box.
    void type(const std::string& text) { setSpeedText(text); }

    std::function<void()> onSpeedChanged;

    std::array<Rgb, 4> squares{dimColour(0), dimColour(1), dimColour(2), dimColour(3)};
    std::string status;
    std::string rating;
    Pointer pointerShown = Pointer::Normal;
    std::string speed = "5";
    std::vector<Change> changes;

private:
    std::function<std::int64_t()> clock;
};
