#pragma once
// Latency arithmetic over samples in the order they were measured: the minimum as the
// latency, the mean absolute difference of consecutive samples as the jitter.
#include <optional>
#include <vector>

namespace norvalin {

struct PingStats {
    std::vector<double> samples; // milliseconds

    // The smallest sample; 0 without samples.
    double pingMs() const;
    // Sum of |s[i] - s[i-1]| over n-1; 0 with fewer than 2 samples.
    double jitterMs() const;
    // jitterMs when it could be measured (2 samples or more), otherwise absent.
    std::optional<double> measuredJitterMs() const;
};

} // namespace norvalin
