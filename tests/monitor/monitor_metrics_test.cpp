// The Prometheus text of a session, byte for byte, and its label escaping.
#include "monitor/monitor_metrics.h"
#include "monitor_test_util.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;

TEST(MonitorMetrics, ExactExposition)
{
    MonitorMetrics m;
    m.target = QStringLiteral("192.168.1.20:52520");
    m.downloadMbps = 941.5;
    m.uploadMbps = 880.25;
    m.pingMs = 0.42;
    m.jitterMs = 0.05;
    m.baselineMbps = 940;
    m.runsTotal = 12;
    m.failedRunsTotal = 1;
    m.alertsTotal = 0;
    m.lastRunAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'250);
    const QByteArray expected =
        "# HELP norvalin_monitor_download_bits_per_second Download rate of the latest measured run, in bits per second.\n"
        "# TYPE norvalin_monitor_download_bits_per_second gauge\n"
        "norvalin_monitor_download_bits_per_second{target=\"192.168.1.20:52520\"} 941500000\n"
        "# HELP norvalin_monitor_upload_bits_per_second Upload rate of the latest measured run, in bits per second.\n"
        "# TYPE norvalin_monitor_upload_bits_per_second gauge\n"
        "norvalin_monitor_upload_bits_per_second{target=\"192.168.1.20:52520\"} 880250000\n"
        "# HELP norvalin_monitor_ping_seconds Idle latency of the latest measured run, in seconds.\n"
        "# TYPE norvalin_monitor_ping_seconds gauge\n"
        "norvalin_monitor_ping_seconds{target=\"192.168.1.20:52520\"} 0.00042\n"
        "# HELP norvalin_monitor_jitter_seconds Jitter of the latest measured run, in seconds.\n"
        "# TYPE norvalin_monitor_jitter_seconds gauge\n"
        "norvalin_monitor_jitter_seconds{target=\"192.168.1.20:52520\"} 5e-05\n"
        "# HELP norvalin_monitor_baseline_bits_per_second Download baseline of the session, in bits per second.\n"
        "# TYPE norvalin_monitor_baseline_bits_per_second gauge\n"
        "norvalin_monitor_baseline_bits_per_second{target=\"192.168.1.20:52520\"} 940000000\n"
        "# HELP norvalin_monitor_runs_total Runs finished in this session.\n"
        "# TYPE norvalin_monitor_runs_total counter\n"
        "norvalin_monitor_runs_total{target=\"192.168.1.20:52520\"} 12\n"
        "# HELP norvalin_monitor_failed_runs_total Runs of this session that could not complete.\n"
        "# TYPE norvalin_monitor_failed_runs_total counter\n"
        "norvalin_monitor_failed_runs_total{target=\"192.168.1.20:52520\"} 1\n"
        "# HELP norvalin_monitor_alerts_total Alerts raised in this session.\n"
        "# TYPE norvalin_monitor_alerts_total counter\n"
        "norvalin_monitor_alerts_total{target=\"192.168.1.20:52520\"} 0\n"
        "# HELP norvalin_monitor_last_run_timestamp_seconds When the latest run began, in seconds since the Unix epoch.\n"
        "# TYPE norvalin_monitor_last_run_timestamp_seconds gauge\n"
        "norvalin_monitor_last_run_timestamp_seconds{target=\"192.168.1.20:52520\"} 1765000000.250\n";
    EXPECT_EQ(formatMonitorMetrics(m).toStdString(), expected.toStdString());
}

TEST(MonitorMetrics, GaugesWithoutAValueKeepTheirHelpOnly)
{
    MonitorMetrics m;
    m.target = QStringLiteral("Internet speed test");
    const QString text = QString::fromUtf8(formatMonitorMetrics(m));
    EXPECT_TRUE(text.contains(QStringLiteral("# TYPE norvalin_monitor_download_bits_per_second gauge\n"
                                             "# HELP norvalin_monitor_upload_bits_per_second")));
    EXPECT_FALSE(text.contains(QStringLiteral("norvalin_monitor_download_bits_per_second{")));
    EXPECT_FALSE(text.contains(QStringLiteral("norvalin_monitor_last_run_timestamp_seconds{")));
    EXPECT_TRUE(text.contains(QStringLiteral("norvalin_monitor_runs_total{target=\"Internet speed test\"} 0\n")));
}

TEST(MonitorMetrics, LabelValuesAreEscaped)
{
    EXPECT_EQ(prometheusLabelValue(QStringLiteral("a\\b\"c\nd")), QStringLiteral("a\\\\b\\\"c\\nd"));
    MonitorMetrics m;
    m.target = QStringLiteral("odd \"name\"");
    EXPECT_TRUE(QString::fromUtf8(formatMonitorMetrics(m)).contains(QStringLiteral("{target=\"odd \\\"name\\\"\"} 0")));
}
