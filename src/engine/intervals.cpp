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

// 1050 / S × 2 with S = scaled / 10^digits. The speed lies in [1, 20] with at most 15 fraction
// digits, so 2100 × 10^15 is the largest numerator and fits in 64 bits.
int flashInterval(Speed speed) {
    std::uint64_t numerator = 2100;
    for (int i = 0; i < speed.fractionDigits; ++i)
        numerator *= 10;
    return roundHalfEven(numerator, speed.scaled);
}

std::uint64_t unsignedOf(int value) {
    return static_cast<std::uint64_t>(value);
}

} // namespace

Intervals startupIntervals(Speed speed) {
    Intervals set;
    set.timer1 = flashInterval(speed);
    set.timer2 = roundHalfEven(unsignedOf(set.timer1), 4);
    set.timer3 = set.timer1;
    set.timer6 = set.timer1 * 2 + 200;
    set.timer4 = roundHalfEven(unsignedOf(set.timer2), 12);
    set.timer5 = set.timer4;
    return set;
}

Intervals changeIntervals(Speed speed) {
    Intervals set;
    set.timer1 = flashInterval(speed);
    set.timer2 = roundHalfEven(unsignedOf(set.timer1), 2);
    set.timer3 = roundHalfEven(unsignedOf(set.timer1), 2);
    set.timer6 = roundHalfEven(unsignedOf(set.timer1) * 7, 2);
    set.timer4 = roundHalfEven(unsignedOf(set.timer2), 12);
    set.timer5 = set.timer4;
    return set;
}
