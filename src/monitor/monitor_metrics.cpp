#include "monitor/monitor_metrics.h"

#include "monitor/monitor_scheduler.h"

#include <QLocale>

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

QString number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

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
    w.gauge("norvalin_monitor_download_mbps", "Download rate of the latest measured run, in megabits per second.", m.downloadMbps);
    w.gauge("norvalin_monitor_upload_mbps", "Upload rate of the latest measured run, in megabits per second.", m.uploadMbps);
    w.gauge("norvalin_monitor_ping_ms", "Idle latency of the latest measured run, in milliseconds.", m.pingMs);
    w.gauge("norvalin_monitor_jitter_ms", "Jitter of the latest measured run, in milliseconds.", m.jitterMs);
    w.gauge("norvalin_monitor_baseline_mbps", "Download baseline of the session, in megabits per second.", m.baselineMbps);
    w.counter("norvalin_monitor_runs_total", "Runs finished in this session.", m.runsTotal);
    w.counter("norvalin_monitor_failed_runs_total", "Runs of this session that could not complete.", m.failedRunsTotal);
    w.counter("norvalin_monitor_alerts_total", "Alerts raised in this session.", m.alertsTotal);
    std::optional<QString> last;
    if (m.lastRunAt) last = QString::number(double(m.lastRunAt->toMSecsSinceEpoch()) / 1000.0, 'f', 3);
    w.metric("norvalin_monitor_last_run_timestamp_seconds", "gauge", "When the latest run began, in seconds since the Unix epoch.", last);
    return w.text.toUtf8();
}

} // namespace norvalin
