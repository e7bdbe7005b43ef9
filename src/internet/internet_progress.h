#pragma once
// The progress records of an internet speed test run and its result.
#include "internet/cloudflare_endpoints.h"
#include "core/latency_under_load.h"
#include "core/speed_series.h"
#include "measure/speed_phase.h"
#include "measure/speed_progress.h"

#include <QString>
#include <chrono>
#include <exception>
#include <optional>

namespace norvalin {

using InternetPhase = SpeedPhase;

struct InternetTestResult {
    double downloadMbps = 0.0;
    double uploadMbps = 0.0;
    double pingMs = 0.0;
    std::optional<double> jitterMs;
    LatencyUnderLoadSummary latencyUnderLoad;
    std::optional<CfL4Info> cfL4Download; // the last figures of a download reply
    std::optional<CfL4Info> cfL4Upload;   // the last figures of an upload reply
    // Bytes this side handed to its connections / bytes the service says it received.
    std::optional<double> uploadAccountingRatio;
    std::chrono::milliseconds elapsed{0};
    // This device's processor was the limit in either throughput phase.
    bool processorLimited = false;
    // Each phase's rate step by step and every latency probe.
    SpeedSeries series;

    // "InternetTestResult({down}/{up} Mbps, ping {ping}ms, grade {letter})", one decimal each.
    QString toString() const;
};

// What only an internet run's done record carries: its result.
struct InternetRunExtras {
    std::optional<InternetTestResult> result;
};

// measure/speed_progress's record with the jitter absent until the second idle sample.
using InternetTestProgress = SpeedProgress<std::optional<double>, InternetRunExtras>;

} // namespace norvalin
