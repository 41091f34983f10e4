#pragma once

#include <string>
#include <string_view>

// A speed read exactly from its decimal text, whatever its length: the digits before the point
// with no leading zero, and those after it with no trailing zero. The value lies in [1, 20].
struct Speed {
    std::string whole = "5";
    std::string fraction;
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
