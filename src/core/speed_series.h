#pragma once
// How a speed test went: the rate of each direction step by step and every latency probe,
// kept with the result, drawn by the plots and written out under one JSON key ("samples").
//
// The JSON form:
//   {"download": RATE, "upload": RATE, "latency": [[at_ms, "idle"|"download"|"upload", rtt_ms], ...]}
//   RATE: {"start_ms": when the phase began, "measured_from_ms": when its counted window
//          began (null before any byte was counted), "bytes": every byte the phase moved,
//          "points": [[at_ms, mbps], ...]}
// Every time is in milliseconds from the start of the run; each point is the rate since the
// point before it (or since the phase began), scaled like the headline figures.
#include "core/latency_under_load.h"

#include <QList>
#include <QtGlobal>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace norvalin {

struct RatePoint {
    std::chrono::milliseconds at{0};
    double mbps = 0.0;
    bool operator==(const RatePoint &) const = default;
};

// The rate of one throughput phase. Bounded: once kMaxPoints are held, neighbouring points
// are merged in pairs (each merged point keeps the bytes of both), so a long phase keeps
// its whole span at a coarser step.
struct RateSeries {
    static constexpr qsizetype kMaxPoints = 600;
    // Rates are scaled by this factor for protocol overhead, as the meter's are.
    static constexpr double kOverheadFactor = 1.04;

    std::chrono::milliseconds start{0};
    std::optional<std::chrono::milliseconds> measuredFrom;
    QList<RatePoint> points;
    qint64 bytes = 0;
    qint64 pendingBytes = 0; // bytes of a step too short to time, carried into the next one

    // Adds the bytes moved since the last point (or the phase's start), up to at. A step of
    // no time carries its bytes into the next point.
    void add(std::chrono::milliseconds at, qint64 movedBytes);
    // The bytes the points stand for, from their rates and steps.
    double integratedBytes() const;
    std::chrono::milliseconds end() const { return points.isEmpty() ? start : points.last().at; }
    double peakMbps() const;
    bool isEmpty() const { return points.isEmpty(); }
    bool operator==(const RateSeries &) const = default;
};

struct SpeedSeries {
    RateSeries download;
    RateSeries upload;
    QList<LatencySample> latency;

    bool isEmpty() const { return download.isEmpty() && upload.isEmpty() && latency.isEmpty(); }
    // The end of the last point or probe.
    std::chrono::milliseconds end() const;
    bool operator==(const SpeedSeries &) const = default;
};

// The latency-under-load keys of a result: "latency_under_load" (idle_ms, download_ms,
// upload_ms, loaded_phase), "bloat_ms", "grade" and "responsiveness_rpm", null when unknown.
void addLatencyUnderLoadJson(nlohmann::ordered_json &out, const LatencyUnderLoadSummary &summary);

nlohmann::ordered_json speedSeriesToJson(const SpeedSeries &series);
// Nothing when the value is not of the form written above.
std::optional<SpeedSeries> speedSeriesFromJson(const nlohmann::json &value);

} // namespace norvalin
