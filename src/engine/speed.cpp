/*
 * Parses the typed speed in one pass with a shared cursor, then judges the range on the digits
 * themselves, never converting to a number, so neither length nor rounding can alter the verdict.
 */
#include "speed.h"

#include <cstddef>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

SpeedReading readSpeed(std::string_view text) {
    std::size_t at = 0;
    auto takeWhile = [&](auto predicate) {
        const std::size_t start = at;
        while (at < text.size() && predicate(text[at]))
            ++at;
        return text.substr(start, at - start);
    };

    takeWhile(isBlank);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::string_view whole = takeWhile(isDigit);
    if (at < text.size() && (text[at] == '.' || text[at] == ','))
        ++at;
    std::string_view fraction = takeWhile(isDigit);
    takeWhile(isBlank);

    // Leftover text is tested before missing digits: "abc" is out of range, while "-" or "." is
    // merely incomplete.
    if (at != text.size())
        return {SpeedReading::OutOfRange, {}};
    if (whole.empty() && fraction.empty())
        return {SpeedReading::Incomplete, {}};

    // "007.50" becomes "7" and "5", and "20.0" loses its fraction, which lets it pass as exactly
    // 20.
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // With no leading zero, the whole part compares as a number by its length first.
    const bool belowOne = whole.empty();
    // Two-digit strings sort as their numbers do, so text comparison is enough here.
    const bool aboveTwenty =
        whole.size() > 2 ||
        (whole.size() == 2 && (whole > "20" || (whole == "20" && !fraction.empty())));
    if (negative || belowOne || aboveTwenty)
        return {SpeedReading::OutOfRange, {}};
    return {SpeedReading::Valid, {std::string(whole), std::string(fraction)}};
}
