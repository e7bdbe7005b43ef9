#include "measure/ping_stats.h"

#include <algorithm>
#include <cmath>

namespace norvalin {

double PingStats::pingMs() const
{
    return samples.empty() ? 0.0 : *std::min_element(samples.begin(), samples.end());
}

double PingStats::jitterMs() const
{
    if (samples.size() < 2) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 1; i < samples.size(); ++i) {
        sum += std::abs(samples[i] - samples[i - 1]);
    }
    return sum / double(samples.size() - 1);
}

std::optional<double> PingStats::measuredJitterMs() const
{
    if (samples.size() < 2) {
        return std::nullopt;
    }
    return jitterMs();
}

} // namespace norvalin
