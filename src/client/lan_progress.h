#pragma once
// The progress records of a LAN speed test run.
#include "core/speed_series.h"
#include "measure/processor_load.h"
#include "measure/speed_phase.h"

#include <QString>
#include <exception>
#include <optional>

namespace norvalin {

using TestPhase = SpeedPhase;

struct TestProgress {
    TestPhase phase = TestPhase::ping;
    double downloadMbps = 0.0;
    double uploadMbps = 0.0;
    double pingMs = 0.0;
    double jitterMs = 0.0;
    double fraction = 0.0; // of the whole test, 0 to 1, for the progress bar (see runFraction)
    std::optional<QString> error;          // only in an error report: the failure's text form
    std::exception_ptr failure;            // only in an error report: the failure, to word it by its codes
    std::optional<TestPhase> failedPhase;  // only in an error report
    ProcessorLimits processorLimits;       // only in a done report: who limited either phase
    // The run so far: each phase's rate step by step and every latency probe (idle, and
    // under each direction's load); the done report's covers the whole run.
    SpeedSeries series;
    // Only in a done report: the latency probes' medians, bloat and grade.
    std::optional<LatencyUnderLoadSummary> latencyUnderLoad;
};

} // namespace norvalin
