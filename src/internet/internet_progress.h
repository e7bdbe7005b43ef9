#pragma once
// The progress records of an internet speed test run and its result.
#include "internet/cloudflare_endpoints.h"
#include "core/latency_under_load.h"
#include "core/speed_series.h"
#include "measure/speed_phase.h"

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

struct InternetTestProgress {
    InternetPhase phase = InternetPhase::ping;
    double downloadMbps = 0.0;
    double uploadMbps = 0.0;
    double pingMs = 0.0;
    std::optional<double> jitterMs; // from the second idle sample on
    double fraction = 0.0;          // of the whole test, 0 to 1, for the progress bar
    std::optional<QString> error;               // only in an error record: the failure's text form
    std::exception_ptr failure;                 // only in an error record: the failure, to word it by its codes
    std::optional<InternetPhase> failedPhase;   // only in an error record
    std::optional<InternetTestResult> result;   // only in a done record
    SpeedSeries series;                         // the run so far
};

} // namespace norvalin
