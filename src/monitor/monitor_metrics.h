#pragma once
// A monitoring session's figures in the Prometheus text exposition format (version 0.0.4),
// as `norvalin monitor --metrics` serves them at GET /metrics.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace norvalin {

class MonitorScheduler;

inline constexpr char kPrometheusContentType[] = "text/plain; version=0.0.4; charset=utf-8";

struct MonitorMetrics {
    QString target; // the target's label
    // The newest measured run's figures and the current baseline; a gauge without a value
    // is listed with its help and type but no sample.
    std::optional<double> downloadMbps;
    std::optional<double> uploadMbps;
    std::optional<double> pingMs;
    std::optional<double> jitterMs;
    std::optional<double> baselineMbps;
    qint64 runsTotal = 0;
    qint64 failedRunsTotal = 0;
    qint64 alertsTotal = 0;
    std::optional<QDateTime> lastRunAt; // when the newest run began
};

// The figures of a scheduler as it stands.
MonitorMetrics monitorMetricsOf(const MonitorScheduler &scheduler);

// A label value with backslash, double quote and line feed escaped.
QString prometheusLabelValue(const QString &value);
QByteArray formatMonitorMetrics(const MonitorMetrics &metrics);

} // namespace norvalin
