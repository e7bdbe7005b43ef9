#include "monitor/monitor_metrics.h"

#include "monitor/monitor_scheduler.h"

#include <QLocale>
#include <cmath>

namespace norvalin {

MonitorMetrics monitorMetricsOf(const MonitorScheduler &scheduler)
{
    MonitorMetrics m;
    m.target = scheduler.target().label();
    const QList<MonitorSample> &samples = scheduler.samples();
    for (qsizetype i = samples.size() - 1; i >= 0; --i) {
        const MonitorSample &s = samples.at(i);
        if (!s.isMeasured()) continue;
        m.downloadMbps = s.downloadMbps;
        m.uploadMbps = s.uploadMbps;
        m.pingMs = s.pingMs;
        m.jitterMs = s.jitterMs;
        break;
    }
    m.baselineMbps = scheduler.assessment().baselineMbps;
    m.runsTotal = scheduler.runsTotal();
    m.failedRunsTotal = scheduler.failedRunsTotal();
    m.alertsTotal = scheduler.alertsTotal();
    if (!samples.isEmpty()) m.lastRunAt = samples.last().at;
    return m;
}

QString prometheusLabelValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"')) out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else out += c;
    }
    return out;
}

namespace {

QString number(double value)
{
    // Whole values (rates in bits per second) in plain digits rather than 9.4e+08.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Exporters speak in base units: whole bits per second, and seconds to the microsecond
// (rounded first, so 0.42 ms reads 0.00042 rather than its nearest binary neighbour).
std::optional<double> bitsPerSecond(std::optional<double> mbps)
{
    return mbps ? std::optional<double>(std::round(*mbps * 1e6)) : std::nullopt;
}

std::optional<double> seconds(std::optional<double> ms)
{
    return ms ? std::optional<double>(std::round(*ms * 1e3) / 1e6) : std::nullopt;
}

struct Writer {
    QString labels;
    QString text;

    void metric(const char *name, const char *type, const char *help, const std::optional<QString> &value)
    {
        const QString n = QString::fromLatin1(name);
        text += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n").arg(n, QString::fromLatin1(help), QString::fromLatin1(type));
        if (value) text += QStringLiteral("%1{%2} %3\n").arg(n, labels, *value);
    }
    void gauge(const char *name, const char *help, std::optional<double> value)
    {
        metric(name, "gauge", help, value ? std::optional<QString>(number(*value)) : std::nullopt);
    }
    void counter(const char *name, const char *help, qint64 value)
    {
        metric(name, "counter", help, QString::number(value));
    }
};

} // namespace

QByteArray formatMonitorMetrics(const MonitorMetrics &m)
{
    Writer w{QStringLiteral("target=\"%1\"").arg(prometheusLabelValue(m.target)), {}};
    w.gauge("norvalin_monitor_download_bits_per_second", "Download rate of the latest measured run, in bits per second.",
            bitsPerSecond(m.downloadMbps));
    w.gauge("norvalin_monitor_upload_bits_per_second", "Upload rate of the latest measured run, in bits per second.",
            bitsPerSecond(m.uploadMbps));
    w.gauge("norvalin_monitor_ping_seconds", "Idle latency of the latest measured run, in seconds.", seconds(m.pingMs));
    w.gauge("norvalin_monitor_jitter_seconds", "Jitter of the latest measured run, in seconds.", seconds(m.jitterMs));
    w.gauge("norvalin_monitor_baseline_bits_per_second", "Download baseline of the session, in bits per second.",
            bitsPerSecond(m.baselineMbps));
    w.counter("norvalin_monitor_runs_total", "Runs finished in this session.", m.runsTotal);
    w.counter("norvalin_monitor_failed_runs_total", "Runs of this session that could not complete.", m.failedRunsTotal);
    w.counter("norvalin_monitor_alerts_total", "Alerts raised in this session.", m.alertsTotal);
    std::optional<QString> last;
    if (m.lastRunAt) last = QString::number(double(m.lastRunAt->toMSecsSinceEpoch()) / 1000.0, 'f', 3);
    w.metric("norvalin_monitor_last_run_timestamp_seconds", "gauge", "When the latest run began, in seconds since the Unix epoch.", last);
    return w.text.toUtf8();
}

} // namespace norvalin
