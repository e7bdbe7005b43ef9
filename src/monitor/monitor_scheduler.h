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
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvalin {

class SleepWatch;

using MonitorRun = std::function<QCoro::Task<MonitorSample>(MonitorTarget)>;
using MonitorCancel = std::function<void()>;

// The failure of a run that the computer's sleep cut: its figures would count the sleep.
inline constexpr char kMonitorSleptSource[] =
    QT_TRANSLATE_NOOP("MonitorCopy", "The computer went to sleep during this run.");
inline const QString kMonitorSleptText = QString::fromUtf8(kMonitorSleptSource);

class MonitorScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSamples = 200;

    MonitorScheduler(MonitorTarget target, std::chrono::milliseconds interval, MonitorRun run,
                     MonitorCancel cancel, std::shared_ptr<MonitorAlerter> alerter, QObject *parent = nullptr);
    ~MonitorScheduler() override;

    // A run after waking starts this long after the computer is back, once the network is.
    static constexpr std::chrono::seconds kRunAfterWake{15};

    // Replaceable before start() (tests): the wait between runs (empty: the scheduler's own
    // timer) and the wall clock.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
    std::function<QDateTime()> clock;

    // Begins the loop at once: the first run starts now. One session per scheduler: a
    // second call throws a state error.
    void start();
    // Idempotent: cancels the engine and releases a paused wait. A run in flight is
    // dropped; during the delay the loop ends once the delay is over.
    void stop();
    // Paused while the computer sleeps. No run starts while paused; a run that sleep cut
    // ends as a failure (kMonitorSleptText) rather than as a slow run. On resuming, the runs whose
    // time passed by the wall clock are counted as missed, and when the next run is overdue
    // it starts kRunAfterWake later.
    void setPaused(bool paused);
    // Paused while `watch` sees the computer asleep.
    void followSleep(const SleepWatch &watch);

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
    void pausedChanged(); // paused or resumed; missedRuns() may have changed with it

private:
    // Where the loop waits (paused, or between runs). It outlives the scheduler while a
    // wait is pending, so a scheduler destroyed mid-wait still releases the loop's frames.
    struct Gate;

    QCoro::Task<void> loop();
    // One pass of the loop; false when the loop is to end.
    QCoro::Task<bool> step();
    // The wait between runs; on waking it is measured again by the wall clock. False
    // when the scheduler went meanwhile.
    QCoro::Task<bool> waitForNextRun();
    void openGate();

    MonitorTarget m_target;
    std::chrono::milliseconds m_interval;
    MonitorRun m_run;
    MonitorCancel m_cancel;
    std::shared_ptr<MonitorAlerter> m_alerter;
    std::shared_ptr<Gate> m_gate;
    QTimer m_timer; // the default delay
    std::optional<QDateTime> m_nextRunAt; // by the wall clock, while waiting between runs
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
    bool m_runSlept = false;   // the computer slept during the run in flight
    bool m_catchingUp = false; // the next run makes up for missed ones; their count stays
    bool m_woke = false;       // the wait between runs is to be measured again
    int m_missedRuns = 0;
    qint64 m_runsTotal = 0;
    qint64 m_failedRunsTotal = 0;
    qint64 m_alertsTotal = 0;
};

} // namespace norvalin
