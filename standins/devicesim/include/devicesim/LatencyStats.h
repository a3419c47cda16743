// The figures the benchmarks on simulated devices print for a set of latencies.
#pragma once

#include <algorithm>
#include <vector>

namespace devicesim {

struct LatencyStats {
    double median = 0, p99 = 0, max = 0;
};

// Median, 99th percentile (nearest rank) and maximum; all 0 for no values.
inline LatencyStats Summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.99), values.back()};
}

}  // namespace devicesim
