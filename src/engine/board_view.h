#pragma once

#include "colour.h"

#include <string>

enum class Pointer { Normal, Busy };

// What the main window offers the game. Texts are UTF-8. Setting the speed text is a change
// like any other: the window reports it back to Game::speed_Change before returning.
class BoardView {
public:
    virtual ~BoardView() = default;
    virtual void setSquareColour(int square, Rgb colour) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual void setRatingText(const std::string& text) = 0;
    virtual Pointer pointer() const = 0;
    virtual void setPointer(Pointer pointer) = 0;
    virtual std::string speedText() const = 0;
    virtual void setSpeedText(const std::string& text) = 0;
};
