#include "statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// The nearest-rank percentile: the smallest value at least the given share of values reach.
double rank(const std::vector<double>& sorted, double share) {
    const auto index = static_cast<std::size_t>(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(index, 1, sorted.size()) - 1];
}

} // namespace

Summary summarize(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.size(), rank(values, 0.5), rank(values, 0.99), values.back()};
}

double median(std::vector<double> values) {
    return summarize(std::move(values)).median;
}
