#include "monitor/monitor_types.h"

#include "internet/internet_service.h"

#include <cmath>

namespace norvalin {

QString monitorInternetServiceHost() { return defaultInternetService().host(); }

QString MonitorTarget::detail() const
{
    if (kind == MonitorTargetKind::internet) return host.value_or(monitorInternetServiceHost());
    return QStringLiteral("%1:%2").arg(host.value_or(QString())).arg(port);
}

QString MonitorTarget::label() const
{
    return kind == MonitorTargetKind::internet ? QString::fromUtf8(kInternetTargetSource) : detail();
}

QString MonitorTarget::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(host.value_or(QString())).arg(port);
}

double MonitorAlert::dropPercent() const
{
    if (!(baselineMbps > 0)) return 0;
    const double drop = (baselineMbps - latestMbps) / baselineMbps * 100;
    return std::isfinite(drop) ? drop : 0;
}

} // namespace norvalin
