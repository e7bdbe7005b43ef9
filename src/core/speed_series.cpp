#include "core/speed_series.h"

#include "core/or_null.h"

#include <algorithm>
#include <cmath>

namespace norvalin {

namespace {

using std::chrono::milliseconds;

double rateOf(qint64 bytes, milliseconds span)
{
    // Bits per millisecond / 1000 are megabits per second.
    return double(bytes) * 8.0 / (double(span.count()) * 1000.0) * RateSeries::kOverheadFactor;
}

double bytesOf(double mbps, milliseconds span)
{
    return mbps * double(span.count()) * 1000.0 / 8.0 / RateSeries::kOverheadFactor;
}

// Halves the points: each pair becomes one point at the later time with the pair's bytes.
void mergePairs(RateSeries &series)
{
    QList<RatePoint> merged;
    merged.reserve(series.points.size() / 2 + 1);
    milliseconds before = series.start;
    for (qsizetype i = 0; i < series.points.size(); i += 2) {
        if (i + 1 == series.points.size()) {
            merged.append(series.points[i]);
            break;
        }
        const RatePoint &a = series.points[i];
        const RatePoint &b = series.points[i + 1];
        const milliseconds span = b.at - before;
        const double bytes = bytesOf(a.mbps, a.at - before) + bytesOf(b.mbps, b.at - a.at);
        merged.append(RatePoint{b.at, span.count() > 0 ? bytes * 8.0 / (double(span.count()) * 1000.0) *
                                                             RateSeries::kOverheadFactor
                                                       : b.mbps});
        before = b.at;
    }
    series.points = std::move(merged);
}

nlohmann::ordered_json rateToJson(const RateSeries &series)
{
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (const RatePoint &p : series.points) {
        points.push_back({p.at.count(), std::round(p.mbps * 1000.0) / 1000.0});
    }
    nlohmann::ordered_json out;
    out["start_ms"] = series.start.count();
    out["measured_from_ms"] = series.measuredFrom ? nlohmann::ordered_json(series.measuredFrom->count()) : nullptr;
    out["bytes"] = series.bytes;
    out["points"] = std::move(points);
    return out;
}

std::optional<RateSeries> rateFromJson(const nlohmann::json &value)
{
    if (!value.is_object() || !value.contains("start_ms") || !value["start_ms"].is_number_integer()
        || !value.contains("points") || !value["points"].is_array()) {
        return std::nullopt;
    }
    RateSeries series;
    series.start = milliseconds(value["start_ms"].get<qint64>());
    if (value.contains("measured_from_ms") && value["measured_from_ms"].is_number_integer()) {
        series.measuredFrom = milliseconds(value["measured_from_ms"].get<qint64>());
    }
    if (value.contains("bytes") && value["bytes"].is_number_integer()) {
        series.bytes = value["bytes"].get<qint64>();
    }
    for (const auto &point : value["points"]) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() || !point[1].is_number()) {
            return std::nullopt;
        }
        series.points.append(RatePoint{milliseconds(point[0].get<qint64>()), point[1].get<double>()});
    }
    return series;
}

std::optional<LoadPhase> phaseFromName(const std::string &name)
{
    for (auto phase : {LoadPhase::idle, LoadPhase::download, LoadPhase::upload}) {
        if (loadPhaseName(phase).toStdString() == name) {
            return phase;
        }
    }
    return std::nullopt;
}

} // namespace

void RateSeries::add(milliseconds at, qint64 movedBytes)
{
    bytes += movedBytes;
    pendingBytes += movedBytes;
    const milliseconds span = at - end();
    if (span.count() <= 0) {
        return;
    }
    points.append(RatePoint{at, rateOf(pendingBytes, span)});
    pendingBytes = 0;
    if (points.size() > kMaxPoints) {
        mergePairs(*this);
    }
}

double RateSeries::integratedBytes() const
{
    double sum = 0.0;
    milliseconds before = start;
    for (const RatePoint &p : points) {
        sum += bytesOf(p.mbps, p.at - before);
        before = p.at;
    }
    return sum;
}

double RateSeries::peakMbps() const
{
    double peak = 0.0;
    for (const RatePoint &p : points) {
        peak = std::max(peak, p.mbps);
    }
    return peak;
}

milliseconds SpeedSeries::end() const
{
    milliseconds last = std::max(download.end(), upload.end());
    for (const LatencySample &s : latency) {
        last = std::max(last, s.at);
    }
    return last;
}

void addLatencyUnderLoadJson(nlohmann::ordered_json &out, const LatencyUnderLoadSummary &lul)
{
    out["latency_under_load"] = {
        {"idle_ms", orNull(lul.idle)},
        {"download_ms", orNull(lul.download)},
        {"upload_ms", orNull(lul.upload)},
        {"loaded_phase", lul.loadedPhase ? nlohmann::ordered_json(loadPhaseName(*lul.loadedPhase).toStdString())
                                         : nlohmann::ordered_json(nullptr)},
    };
    out["bloat_ms"] = orNull(lul.bloat);
    out["grade"] = lul.grade ? nlohmann::ordered_json(gradeLetter(*lul.grade).toStdString()) : nlohmann::ordered_json(nullptr);
    out["responsiveness_rpm"] = orNull(lul.responsivenessRpm());
}

nlohmann::ordered_json speedSeriesToJson(const SpeedSeries &series)
{
    nlohmann::ordered_json latency = nlohmann::ordered_json::array();
    for (const LatencySample &s : series.latency) {
        latency.push_back({s.at.count(), loadPhaseName(s.phase).toStdString(),
                           std::round(double(s.latency.count())) / 1000.0});
    }
    nlohmann::ordered_json out;
    out["download"] = rateToJson(series.download);
    out["upload"] = rateToJson(series.upload);
    out["latency"] = std::move(latency);
    return out;
}

std::optional<SpeedSeries> speedSeriesFromJson(const nlohmann::json &value)
{
    if (!value.is_object() || !value.contains("download") || !value.contains("upload") || !value.contains("latency")
        || !value["latency"].is_array()) {
        return std::nullopt;
    }
    auto download = rateFromJson(value["download"]);
    auto upload = rateFromJson(value["upload"]);
    if (!download || !upload) {
        return std::nullopt;
    }
    SpeedSeries series;
    series.download = std::move(*download);
    series.upload = std::move(*upload);
    for (const auto &probe : value["latency"]) {
        if (!probe.is_array() || probe.size() != 3 || !probe[0].is_number_integer() || !probe[1].is_string()
            || !probe[2].is_number()) {
            return std::nullopt;
        }
        const auto phase = phaseFromName(probe[1].get<std::string>());
        if (!phase) {
            return std::nullopt;
        }
        const auto micros = std::chrono::microseconds(std::llround(probe[2].get<double>() * 1000.0));
        series.latency.append(LatencySample{micros, *phase, milliseconds(probe[0].get<qint64>())});
    }
    return series;
}

} // namespace norvalin
