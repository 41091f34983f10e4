/*
 * Looks a score up in a table of thresholds and returns a view of a string literal, which stays
 * valid for the whole run.
 */
#include "rating.h"

#include <array>
#include <utility>

namespace {

// Lowest score that earns each message. The order is the game's own, not one of flattery.
constexpr std::array<std::pair<int, std::string_view>, 17> ratings{{
    {2, "Try again."},
    {3, "Getting better."},
    {4, "Need a better memory?"},
    {5, "You can do better."},
    {6, "Below average."},
    {7, "Average (for a person with a small memory)."},
    {8, "Not very impressive."},
    {9, "Could you go any higher?"},
    {10, "You're quite good at this."},
    {11, "Fantastic, very impressive"},
    {12, "Pretty good."},
    {13, "You're a master of this game."},
    {14, "Brilliant, one of the best."},
    {15, "Well would you look at that score!"},
    {16, "Mastermind."},
    {17, "What a memory, excellent."},
    {18, "You are king (or queen) of this game."},
}};

} // namespace

std::optional<std::string_view> ratingFor(int score) {
    std::optional<std::string_view> message;
    // There is no early exit: each row reached overwrites the one before, so the table must stay
    // in ascending order. A score of 9 ends on the row for 9, and one above 18 keeps the last.
    for (const auto& [lowest, text] : ratings)
        if (score >= lowest)
            message = text;
    return message;
}
