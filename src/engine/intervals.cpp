#include "intervals.h"

#include <cstdint>

namespace {

// Nearest integer to numerator / denominator, halves to the even neighbour, computed exactly.
int roundHalfEven(std::uint64_t numerator, std::uint64_t denominator) {
    std::uint64_t quotient = numerator / denominator;
    const std::uint64_t twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1))
        ++quotient;
    return static_cast<int>(quotient);
}

// How multiple × S compares with target, exactly, for the decimal speed S: below, equal or
// above as -1, 0 or 1. The fraction is multiplied digit by digit from its last, so a speed of
// any length is taken as it was typed.
int compareMultiple(const Speed& speed, std::uint64_t multiple, std::uint64_t target) {
    std::uint64_t carry = 0;
    bool fractionLeft = false;
    for (auto digit = speed.fraction.rbegin(); digit != speed.fraction.rend(); ++digit) {
        const std::uint64_t product = static_cast<std::uint64_t>(*digit - '0') * multiple + carry;
        fractionLeft = fractionLeft || product % 10 != 0;
        carry = product / 10;
    }
    std::uint64_t whole = 0;
    for (const char digit : speed.whole)
        whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    const std::uint64_t wholePart = whole * multiple + carry;
    if (wholePart != target)
        return wholePart < target ? -1 : 1;
    return fractionLeft ? 1 : 0;
}

// round(1050 / S × 2), halves to the even neighbour. For S in [1, 20] the flash interval n lies
// in [105, 2100]; it is the least n with 2100 / S <= n + 1/2, that is (2n + 1) × S >= 4200.
int flashInterval(const Speed& speed) {
    std::uint64_t low = 105;
    std::uint64_t high = 2100;
    while (low < high) {
        const std::uint64_t middle = (low + high) / 2;
        if (compareMultiple(speed, 2 * middle + 1, 4200) >= 0)
            high = middle;
        else
            low = middle + 1;
    }
    const bool halfway = compareMultiple(speed, 2 * low + 1, 4200) == 0;
    return static_cast<int>(halfway && low % 2 == 1 ? low + 1 : low);
}

std::uint64_t unsignedOf(int value) {
    return static_cast<std::uint64_t>(value);
}

} // namespace

Intervals startupIntervals(const Speed& speed) {
    Intervals set;
    set.timer1 = flashInterval(speed);
    set.timer2 = roundHalfEven(unsignedOf(set.timer1), 4);
    set.timer3 = set.timer1;
    set.timer6 = set.timer1 * 2 + 200;
    set.timer4 = roundHalfEven(unsignedOf(set.timer2), 12);
    set.timer5 = set.timer4;
    return set;
}

Intervals changeIntervals(const Speed& speed) {
    Intervals set;
    set.timer1 = flashInterval(speed);
    set.timer2 = roundHalfEven(unsignedOf(set.timer1), 2);
    set.timer3 = roundHalfEven(unsignedOf(set.timer1), 2);
    set.timer6 = roundHalfEven(unsignedOf(set.timer1) * 7, 2);
    set.timer4 = roundHalfEven(unsignedOf(set.timer2), 12);
    set.timer5 = set.timer4;
    return set;
}
