#pragma once
// One monitoring session: runs a test for its target, waits the interval from the end of
// that run, and again, until stopped. After every run it keeps the sample in a series of
// at most 200, judges the series, raises an alert when the rule asks for one and hands
// out a snapshot. It knows nothing of how a test is run: it is given the engine's run and
// cancel as callables.
//
// The snapshots are signals: snapshotReady after every run and once more when the session
// ends, then finished. A failure of the loop itself arrives as failed (before finished).
// Whoever listens and goes away stops the scheduler with stop().
#include "monitor/monitor_alerter.h"
#include "monitor/monitor_types.h"
#include "monitor/regression.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvalin {

using MonitorRun = std::function<QCoro::Task<MonitorSample>(MonitorTarget)>;
using MonitorCancel = std::function<void()>;

class MonitorScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSamples = 200;

    MonitorScheduler(MonitorTarget target, std::chrono::milliseconds interval, MonitorRun run,
                     MonitorCancel cancel, std::shared_ptr<MonitorAlerter> alerter, QObject *parent = nullptr);
    ~MonitorScheduler() override;

    // Replaceable before start() (tests): the wait between runs and the clock.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
    std::function<QDateTime()> clock;

    // Begins the loop at once: the first run starts now. One session per scheduler: a
    // second call throws a state error.
    void start();
    // Idempotent: cancels the engine and releases a paused wait. A run in flight is
    // dropped; during the delay the loop ends once the delay is over.
    void stop();
    // A platform that suspends monitoring pauses it here; the desktop build never does.
    void setPaused(bool paused);

    const MonitorTarget &target() const { return m_target; }
    std::chrono::milliseconds interval() const { return m_interval; }
    const RegressionSettings &settings() const { return m_settings; }
    bool isStarted() const { return m_started; }
    bool isStopped() const { return m_stopped; }
    bool isPaused() const { return m_paused; }
    int missedRuns() const { return m_missedRuns; }
    // True while the loop has not ended.
    bool isRunning() const { return m_started && !m_ended; }
    // True while a run is in flight.
    bool isInRun() const { return m_inRun; }
    const QList<MonitorSample> &samples() const { return m_samples; }
    const MonitorAssessment &assessment() const { return m_assessment; }
    const std::optional<MonitorAlert> &lastAlert() const { return m_lastAlert; }
    MonitorSnapshot snapshot() const;
    // Totals of the session, beyond the bounded series.
    qint64 runsTotal() const { return m_runsTotal; }
    qint64 failedRunsTotal() const { return m_failedRunsTotal; }
    qint64 alertsTotal() const { return m_alertsTotal; }

Q_SIGNALS:
    void snapshotReady(const norvalin::MonitorSnapshot &snapshot);
    void failed(const QString &error);
    void finished();
    void resumed(); // releases the paused wait

private:
    QCoro::Task<void> loop();
    // One pass of the loop; false when the loop is to end.
    QCoro::Task<bool> step();

    MonitorTarget m_target;
    std::chrono::milliseconds m_interval;
    MonitorRun m_run;
    MonitorCancel m_cancel;
    std::shared_ptr<MonitorAlerter> m_alerter;
    RegressionSettings m_settings;
    QList<MonitorSample> m_samples;
    MonitorAssessment m_assessment;
    std::optional<MonitorAlert> m_lastAlert;
    bool m_started = false;
    bool m_stopped = false;
    bool m_paused = false;
    bool m_ended = false;
    bool m_inRun = false;
    bool m_disposed = false;
    int m_missedRuns = 0;
    qint64 m_runsTotal = 0;
    qint64 m_failedRunsTotal = 0;
    qint64 m_alertsTotal = 0;
};

} // namespace norvalin
