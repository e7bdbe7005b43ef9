#pragma once
// The values of a monitoring session: what it watches, one run's outcome, the verdict on
// the series, an alert and the snapshot the screen and the command line are given.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <optional>

namespace norvalin {

enum class MonitorTargetKind { internet, lanPeer };

// Where monitoring runs. Only desktop exists here, so nothing reads it yet.
enum class MonitorPlatform { desktop };

// The internet target's name: fixed in label() (metrics, history, JSON), translated by monitorTargetName.
inline constexpr char kInternetTargetSource[] = QT_TRANSLATE_NOOP("MonitorCopy", "Internet speed test");

// The host of the public speed-test service, the internet target's default.
QString monitorInternetServiceHost();

struct MonitorTarget {
    MonitorTargetKind kind = MonitorTargetKind::internet;
    // The LAN peer's host name or IPv4 address; for the internet, the configured service's
    // host when it is not the public one.
    std::optional<QString> host;
    int port = 0; // the LAN peer's server port; 0 for the internet

    static MonitorTarget internet() { return {}; }
    static MonitorTarget internet(QString serviceHost) { return {MonitorTargetKind::internet, std::move(serviceHost), 0}; }
    static MonitorTarget lanPeer(QString host, int port) { return {MonitorTargetKind::lanPeer, std::move(host), port}; }

    // "{host}:{port}" for a LAN peer; the measured service's host name for the internet.
    QString detail() const;
    // "{host}:{port}" for a LAN peer; "Internet speed test" for the internet. Never translated.
    QString label() const;
    // "http://{host}:{port}" (LAN peers only).
    QString baseUrl() const;

    bool operator==(const MonitorTarget &) const = default;
};

struct MonitorSample {
    QDateTime at; // when the run began
    std::optional<double> downloadMbps;
    std::optional<double> uploadMbps;
    std::optional<double> pingMs;
    std::optional<double> jitterMs;
    std::optional<QString> error; // none when the run produced numbers
    std::exception_ptr failure;   // the engine's failure behind error, to word it by its codes; null otherwise

    // No error and a download: the only samples the regression rule reads.
    bool isMeasured() const { return !error && downloadMbps.has_value(); }
};

struct RegressionSettings {
    int baselineWindow = 10;   // at most this many measured runs form a baseline
    int minBaselineRuns = 5;   // fewer give no baseline
    double dropFactor = 0.7;   // below: a download under dropFactor x baseline
    int runsInARow = 3;        // runs below in a row before an alert
    std::chrono::seconds cooldown{6 * 3600}; // quiet after an alert

    // Runs needed before an alert is possible at all.
    int runsBeforeAlert() const { return minBaselineRuns + runsInARow; }
};

struct MonitorAssessment {
    std::optional<double> baselineMbps;
    int baselineRuns = 0;
    int runsBelow = 0;
    int failedRuns = 0;
    int runsUntilReady = 8;
    bool shouldAlert = false;
    std::optional<QDateTime> belowSince; // the first run of the current streak below
    std::optional<double> latestMbps;    // the newest run's download when it was measured

    bool operator==(const MonitorAssessment &) const = default;
};

struct MonitorAlert {
    QDateTime at;
    MonitorTarget target;
    double baselineMbps = 0.0;
    double latestMbps = 0.0;
    int runsBelow = 0;

    // How far the latest run is below the baseline, in percent; 0 without a baseline.
    double dropPercent() const;
};

struct MonitorSnapshot {
    std::chrono::milliseconds interval{0};
    QList<MonitorSample> samples; // oldest first; a copy of the scheduler's series
    MonitorAssessment assessment;
    bool paused = false;
    int missedRuns = 0;
    std::optional<MonitorAlert> lastAlert;
};

} // namespace norvalin
