#include "monitor/monitor_copy.h"

#include "core/friendly_errors.h"
#include "monitor/regression.h"

#include <cmath>

namespace norvalin {

namespace {

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// "1 {unit}" or "{n} {unit}s".
QString counted(qint64 n, const char *unit)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString hoursText(qint64 hours) { return counted(hours, "hour"); }

} // namespace

QString monitorIntervalLabel(std::chrono::milliseconds interval)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(interval).count();
    if (seconds < 60) return counted(seconds, "second");
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return counted(minutes, "minute");
    if (minutes % 60 == 0) return hoursText(minutes / 60);
    return QStringLiteral("%1 %2").arg(hoursText(minutes / 60), counted(minutes % 60, "minute"));
}

QString monitorProgressLine(const MonitorAssessment &a)
{
    const RegressionSettings &s = kRegressionSettings;
    if (a.failedRuns == 1) return QStringLiteral("The last run couldn't complete.");
    if (a.failedRuns > 1) return QStringLiteral("The last %1 runs couldn't complete.").arg(a.failedRuns);
    if (a.runsBelow > 0 && a.baselineMbps) {
        if (a.runsBelow > s.runsInARow) {
            return QStringLiteral("%1 runs in a row below the %2 Mbps baseline.")
                .arg(a.runsBelow)
                .arg(oneDecimal(*a.baselineMbps));
        }
        return QStringLiteral("%1 of %2 runs in a row below the %3 Mbps baseline.")
            .arg(a.runsBelow)
            .arg(s.runsInARow)
            .arg(oneDecimal(*a.baselineMbps));
    }
    if (a.runsUntilReady == 1) return QStringLiteral("Building a baseline — 1 more run before a regression can be flagged.");
    if (a.runsUntilReady > 1) {
        return QStringLiteral("Building a baseline — %1 more runs before a regression can be flagged.").arg(a.runsUntilReady);
    }
    if (!a.baselineMbps) return QStringLiteral("Building a baseline.");
    return QStringLiteral("Baseline %1 Mbps, from the last %2 runs.").arg(oneDecimal(*a.baselineMbps)).arg(a.baselineRuns);
}

std::optional<QString> monitorMissedRunsNotice(int count)
{
    if (count < 1) return std::nullopt;
    const QString runs = count == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(count);
    return QStringLiteral("Monitoring was paused, so %1 did not happen. The series has a gap.").arg(runs);
}

QString monitorRuleSentence()
{
    const RegressionSettings &s = kRegressionSettings;
    const long percent = std::lround((1 - s.dropFactor) * 100);
    return QStringLiteral("Norvalin raises an alert only after %1 runs in a row come in more than %2% below the median "
                          "of the runs before them. A single slow run never raises one. It needs %3 runs before an "
                          "alert is possible at all, and after raising one it stays quiet for %4.")
        .arg(s.runsInARow)
        .arg(percent)
        .arg(s.runsBeforeAlert())
        .arg(hoursText(std::chrono::duration_cast<std::chrono::hours>(s.cooldown).count()));
}

QString monitorDataUseLine(const MonitorTarget &target, std::chrono::milliseconds interval,
                           std::optional<double> downloadMbps, std::optional<double> uploadMbps)
{
    if (target.kind == MonitorTargetKind::lanPeer) {
        return QStringLiteral("This test stays on your own network — the traffic never leaves it and costs you nothing in data.");
    }
    if (!downloadMbps || !uploadMbps) {
        return QStringLiteral("Each run moves real data to and from Cloudflare, in both directions, for about ten seconds "
                              "each way. Run one and Norvalin will estimate the daily total from your own speed.");
    }
    const qint64 perRun = estimatedRunBytes(*downloadMbps, *uploadMbps);
    const qint64 perDay = estimatedDailyBytes(perRun, interval);
    return QStringLiteral("About %1 per run at your measured speed — roughly %2 a day at this interval. "
                          "That is real data on a metered connection.")
        .arg(formatBytes(perRun), formatBytes(perDay));
}

QString monitorFailureText(const MonitorSample &sample)
{
    if (sample.failure) return friendlyErrorMessage(sample.failure);
    return sample.error.value_or(QStringLiteral("Test failed"));
}

QString monitorAlertTitle(const MonitorAlert &alert)
{
    const QString what = alert.target.kind == MonitorTargetKind::lanPeer ? alert.target.detail()
                                                                         : QStringLiteral("Internet speed test");
    return QStringLiteral("Norvalin: %1 has slowed").arg(what);
}

QString monitorAlertBody(const MonitorAlert &alert)
{
    return QStringLiteral("%1 runs in a row at %2 Mbps or below, against a baseline of %3 Mbps — about %4% down.")
        .arg(alert.runsBelow)
        .arg(oneDecimal(alert.latestMbps), oneDecimal(alert.baselineMbps))
        .arg(std::lround(alert.dropPercent()));
}

} // namespace norvalin
