#pragma once
// The progress records of a LAN speed test run: measure/speed_progress's record, with the
// jitter as a figure (0 until 2 samples) and what a done report adds.
#include "core/latency_under_load.h"
#include "measure/processor_load.h"
#include "measure/speed_phase.h"
#include "measure/speed_progress.h"

#include <optional>

namespace norvalin {

using TestPhase = SpeedPhase;

// What only a LAN run's done report carries.
struct LanRunExtras {
    ProcessorLimits processorLimits; // who limited either phase
    // The latency probes' medians, bloat and grade.
    std::optional<LatencyUnderLoadSummary> latencyUnderLoad;
};

using TestProgress = SpeedProgress<double, LanRunExtras>;

} // namespace norvalin
