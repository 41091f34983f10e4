#pragma once

#include <optional>
#include <string_view>

// The rating message earned by a score (levels completed), or none below a score of 2.
std::optional<std::string_view> ratingFor(int score);
