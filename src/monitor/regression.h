#pragma once
// The regression rule over a monitoring series and the data-use arithmetic of the
// internet target. Pure functions: no state, no input or output.
#include "monitor/monitor_types.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace norvalin {

// The one set of rule settings used everywhere.
inline const RegressionSettings kRegressionSettings{};

// The verdict on `samples` (oldest first) at `now`, given the time of the session's last alert.
MonitorAssessment evaluateMonitorSeries(std::optional<QDateTime> lastAlertAt, QDateTime now,
                                        const QList<MonitorSample> &samples,
                                        const RegressionSettings &settings = kRegressionSettings);

// The median; none for an empty list.
std::optional<double> medianOf(QList<double> values);

// Bytes of ten seconds each way at the given rates; 0 when that is not a positive number.
qint64 estimatedRunBytes(double downloadMbps, double uploadMbps);
// One run per interval over a day; 0 for an interval that is not positive.
qint64 estimatedDailyBytes(qint64 runBytes, std::chrono::milliseconds interval);
// "150 MB" below 10^9 bytes, "3.6 GB" from there on, in the locale's numbers (for people only).
QString formatBytes(qint64 bytes);

} // namespace norvalin
