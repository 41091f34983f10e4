#pragma once

#include <cstddef>
#include <vector>

// Median, 99th percentile and largest of a set of figures: on a shared, noisy machine one
// time says nothing, the middle and the tail do.
struct Summary {
    std::size_t count = 0;
    double median = 0;
    double p99 = 0;
    double largest = 0;
};

Summary summarize(std::vector<double> values);
double median(std::vector<double> values);
