#pragma once
// Series of monitoring samples written as download figures, one minute apart.
#include "monitor/monitor_types.h"

#include <QList>
#include <optional>
#include <vector>

namespace norvalin::test {

inline const QDateTime kSeriesStart = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000);

inline QDateTime minute(int i) { return kSeriesStart.addSecs(60 * i); }

// A measured sample of `mbps`, or a failed one for nullopt.
inline MonitorSample sampleAt(int i, std::optional<double> mbps)
{
    MonitorSample s;
    s.at = minute(i);
    if (mbps) {
        s.downloadMbps = *mbps;
        s.uploadMbps = *mbps / 2;
        s.pingMs = 2.0;
        s.jitterMs = 0.5;
    } else {
        s.error = QStringLiteral("Exception: refused");
    }
    return s;
}

inline QList<MonitorSample> series(const std::vector<std::optional<double>> &downloads)
{
    QList<MonitorSample> out;
    for (size_t i = 0; i < downloads.size(); ++i) out << sampleAt(int(i), downloads[i]);
    return out;
}

} // namespace norvalin::test
