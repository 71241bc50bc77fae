#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value below which `percent` of `values` lie (the median at 50); 0 for no values.
inline double percentile(std::vector<double> values, int percent) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(percent) / 100)];
}
