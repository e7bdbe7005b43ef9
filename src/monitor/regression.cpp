#include "monitor/regression.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace norvalin {

std::optional<double> medianOf(QList<double> values)
{
    if (values.isEmpty()) return std::nullopt;
    // A value that is not a number sorts first, so the order stays total.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        return std::isnan(a) ? !std::isnan(b) : !std::isnan(b) && a < b;
    });
    const qsizetype mid = values.size() / 2;
    if (values.size() % 2 == 1) return values.at(mid);
    return (values.at(mid - 1) + values.at(mid)) / 2;
}

namespace {

// The median download of the measured runs before the last k (the newest
// baselineWindow of them), or none with fewer than minBaselineRuns.
std::optional<double> baselineFor(const QList<MonitorSample> &samples, qsizetype k, const RegressionSettings &s)
{
    QList<double> downloads;
    for (qsizetype i = 0; i < samples.size() - k; ++i) {
        if (samples.at(i).isMeasured()) downloads << *samples.at(i).downloadMbps;
    }
    if (downloads.size() < s.minBaselineRuns) return std::nullopt;
    if (downloads.size() > s.baselineWindow) downloads = downloads.mid(downloads.size() - s.baselineWindow);
    return medianOf(downloads);
}

} // namespace

MonitorAssessment evaluateMonitorSeries(std::optional<QDateTime> lastAlertAt, QDateTime now,
                                        const QList<MonitorSample> &samples, const RegressionSettings &s)
{
    const qsizetype n = samples.size();
    MonitorAssessment a;

    for (qsizetype i = n - 1; i >= 0 && !samples.at(i).isMeasured(); --i) ++a.failedRuns;
    qsizetype measuredStreak = 0;
    for (qsizetype i = n - 1; i >= 0 && samples.at(i).isMeasured(); --i) ++measuredStreak;

    // The longest run of newest samples that all fall below the baseline before them; a
    // shorter k that fails does not end the search, a missing baseline does.
    std::optional<double> baseline;
    for (qsizetype k = 1; k <= measuredStreak; ++k) {
        const std::optional<double> before = baselineFor(samples, k, s);
        if (!before) break;
        bool allBelow = true;
        for (qsizetype i = n - k; i < n; ++i) {
            const double down = *samples.at(i).downloadMbps;
            if (!(down < s.dropFactor * *before) && !std::isnan(down)) {
                allBelow = false;
                break;
            }
        }
        if (allBelow) {
            a.runsBelow = int(k);
            baseline = before;
        }
    }
    if (a.runsBelow == 0) baseline = baselineFor(samples, 0, s);
    a.baselineMbps = baseline;

    int measuredBefore = 0;
    for (qsizetype i = 0; i < n - a.runsBelow; ++i) {
        if (samples.at(i).isMeasured()) ++measuredBefore;
    }
    a.baselineRuns = std::min(measuredBefore, s.baselineWindow);
    if (a.runsBelow > 0) a.belowSince = samples.at(n - a.runsBelow).at;

    const bool alreadyAlerted = lastAlertAt && a.belowSince && *lastAlertAt >= *a.belowSince;
    const bool coolingDown = lastAlertAt && lastAlertAt->msecsTo(now) < qint64(s.cooldown.count()) * 1000;
    a.runsUntilReady = int(std::clamp<qsizetype>(s.runsBeforeAlert() - n, 0, s.runsBeforeAlert()));
    a.shouldAlert = a.runsBelow >= s.runsInARow && !alreadyAlerted && !coolingDown;
    if (n > 0 && samples.last().isMeasured()) a.latestMbps = samples.last().downloadMbps;
    return a;
}

qint64 estimatedRunBytes(double downloadMbps, double uploadMbps)
{
    const double bytes = downloadMbps * 1e6 / 8 * 10 + uploadMbps * 1e6 / 8 * 10;
    if (!std::isfinite(bytes) || !(bytes > 0)) return 0;
    return qint64(std::llround(bytes));
}

qint64 estimatedDailyBytes(qint64 runBytes, std::chrono::milliseconds interval)
{
    if (interval.count() <= 0) return 0;
    return qint64(std::llround(double(runBytes) * (86'400'000.0 / double(interval.count()))));
}

QString formatBytes(qint64 bytes)
{
    QLocale locale; // the locale's decimal sign; "1000 MB" without a group separator
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < 1'000'000'000) return locale.toString(double(bytes) / 1e6, 'f', 0) + QStringLiteral(" MB");
    return locale.toString(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

} // namespace norvalin
