#pragma once
// A test as a real link draws it, for the pictures: a ramp to about `down` and `up` Mbit/s
// with a few dips, and latency from about idleMs that rises to about loadedMs under the
// download (and halfway under the upload).
#include "core/speed_series.h"

#include <algorithm>

namespace norvalin::test {

inline SpeedSeries sampleSeries(double down, double up, double idleMs, double loadedMs)
{
    using std::chrono::milliseconds;
    SpeedSeries s;
    const auto phase = [](RateSeries &r, int startMs, double top) {
        r.start = milliseconds(startMs);
        r.measuredFrom = milliseconds(startMs + 1500);
        for (int i = 1; i <= 135; ++i) {
            const double ramp = std::min(1.0, i / 8.0);
            const double dip = (i % 37 == 0) ? 0.55 : 1.0;
            const double mbps = top * ramp * dip * (0.95 + 0.05 * ((i * 7) % 5) / 4.0);
            r.add(milliseconds(startMs + 100 * i), qint64(mbps * 1e6 / 8 / 10 / RateSeries::kOverheadFactor));
        }
    };
    phase(s.download, 1200, down);
    phase(s.upload, 14'800, up);
    const auto us = [](double ms) { return std::chrono::microseconds(qint64(ms * 1000)); };
    for (int i = 0; i < 10; ++i)
        s.latency.append(LatencySample{us(idleMs * (0.9 + 0.05 * (i % 4))), LoadPhase::idle, milliseconds(100 * i + 100)});
    for (int i = 0; i < 40; ++i)
        s.latency.append(LatencySample{us(loadedMs * (0.8 + 0.05 * (i % 9))), LoadPhase::download, milliseconds(1300 + 330 * i)});
    for (int i = 0; i < 40; ++i)
        s.latency.append(LatencySample{us(loadedMs * (0.4 + 0.03 * (i % 7))), LoadPhase::upload, milliseconds(14'900 + 330 * i)});
    return s;
}

} // namespace norvalin::test
