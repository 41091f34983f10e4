#pragma once

#include <cstdint>
#include <string_view>

// A speed read exactly from its decimal text: the value is scaled / 10^fractionDigits.
struct Speed {
    std::uint64_t scaled = 5;
    int fractionDigits = 0;
};

struct SpeedReading {
    enum Kind {
        Incomplete, // empty, or only the start of a number: the player is still typing
        OutOfRange, // below 1, above 20, or not a number at all
        Valid,
    };
    Kind kind = Incomplete;
    Speed speed;
};

SpeedReading readSpeed(std::string_view text);
