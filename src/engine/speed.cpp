#include "speed.h"

#include <cstddef>

namespace {

constexpr std::size_t maxDigitsPerSide = 15;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::uint64_t digitsValue(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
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

    if (at != text.size())
        return {SpeedReading::OutOfRange, {}};
    if (whole.empty() && fraction.empty())
        return {SpeedReading::Incomplete, {}};
    if (whole.size() > maxDigitsPerSide || fraction.size() > maxDigitsPerSide)
        return {SpeedReading::OutOfRange, {}};

    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    const std::uint64_t wholeValue = digitsValue(whole);
    const bool belowOne = wholeValue == 0;
    const bool aboveTwenty = wholeValue > 20 || (wholeValue == 20 && !fraction.empty());
    if (negative || belowOne || aboveTwenty)
        return {SpeedReading::OutOfRange, {}};

    // Both sides are small now: at most 20 and 15 digits, so the scaled value fits easily.
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i)
        scale *= 10;
    return {SpeedReading::Valid,
            {wholeValue * scale + digitsValue(fraction), static_cast<int>(fraction.size())}};
}
