#pragma once
// Latency under load as the LAN result page and an opened history entry word it.
#include "core/latency_under_load.h"

#include <QString>

namespace norvalin {

// "Latency: idle 0.4 ms · downloading 2.1 ms · uploading 1.8 ms", the measured ones;
// nothing without any.
QString latencyMediansLine(const LatencyUnderLoadSummary &summary);
// "Grade A: latency rose by 1.7 ms under load" ("fell by", "did not change"); nothing
// without both an idle and a loaded median.
QString latencyBloatLine(const LatencyUnderLoadSummary &summary);
// "28,571 round trips per minute under load"; nothing without a loaded latency.
QString roundTripsLine(const LatencyUnderLoadSummary &summary);

} // namespace norvalin
