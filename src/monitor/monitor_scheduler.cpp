#include "monitor/monitor_scheduler.h"

#include "core/detached.h"
#include "core/errors.h"
#include "core/friendly_errors.h"
#include "core/logging.h"
#include "platform/sleep_watch.h"
#include "platform/wait_point.h"

#include <QPointer>
#include <limits>

namespace norvalin {

struct MonitorScheduler::Gate {
    WaitPoint point;
    bool open = false;
    quint64 wait = 0; // tells the current wait from one a wake-up gave up

    // Opens once the given delay is over, unless a newer wait has begun meanwhile.
    static QCoro::Task<void> openAfter(std::shared_ptr<Gate> gate, quint64 wait,
                                       std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay,
                                       std::chrono::milliseconds duration)
    {
        co_await delay(duration);
        if (gate->wait != wait) co_return;
        gate->open = true;
        gate->point.notify();
    }
};

MonitorScheduler::MonitorScheduler(MonitorTarget target, std::chrono::milliseconds interval, MonitorRun run,
                                   MonitorCancel cancel, std::shared_ptr<MonitorAlerter> alerter, QObject *parent)
    : QObject(parent),
      clock([] { return QDateTime::currentDateTime(); }),
      m_target(std::move(target)),
      m_interval(interval),
      m_run(std::move(run)),
      m_cancel(std::move(cancel)),
      m_alerter(alerter ? std::move(alerter) : std::make_shared<NoopMonitorAlerter>()),
      m_gate(std::make_shared<Gate>()),
      m_settings(kRegressionSettings)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MonitorScheduler::openGate);
}

MonitorScheduler::~MonitorScheduler()
{
    m_disposed = true; // a loop released by stop() below tells no one
    stop();
    openGate(); // the loop resumes on a later turn, finds the scheduler gone and ends
}

MonitorSnapshot MonitorScheduler::snapshot() const
{
    return MonitorSnapshot{m_interval, m_samples, m_assessment, m_paused, m_missedRuns, m_lastAlert};
}

void MonitorScheduler::start()
{
    if (m_started) {
        throw Error::state(QStringLiteral("MonitorScheduler runs one session; construct a new one to start a fresh baseline."));
    }
    m_started = true;
    startDetached(loop(), QStringLiteral("MonitorScheduler: loop"));
}

void MonitorScheduler::stop()
{
    if (m_stopped) return;
    m_stopped = true;
    if (m_cancel) m_cancel();
    if (m_paused) openGate();
}

void MonitorScheduler::openGate()
{
    m_gate->open = true;
    m_gate->point.notify();
}

void MonitorScheduler::setPaused(bool paused)
{
    if (m_paused == paused) return;
    m_paused = paused;
    if (paused) {
        if (m_inRun) m_runSlept = true;
    } else {
        const QDateTime now = clock();
        if (m_nextRunAt && *m_nextRunAt < now && m_interval.count() > 0) {
            const qint64 late = m_nextRunAt->msecsTo(now);
            const qint64 missed = late / m_interval.count();
            if (missed > 0) {
                m_missedRuns += int(std::min<qint64>(missed, std::numeric_limits<int>::max() - m_missedRuns));
                m_catchingUp = true;
                m_nextRunAt = m_nextRunAt->addMSecs(missed * m_interval.count());
            }
        }
        m_woke = true;
        openGate();
    }
    Q_EMIT pausedChanged();
}

void MonitorScheduler::followSleep(const SleepWatch &watch)
{
    connect(&watch, &SleepWatch::sleepingChanged, this, &MonitorScheduler::setPaused);
    if (watch.isAsleep()) setPaused(true);
}

QCoro::Task<void> MonitorScheduler::loop()
{
    QPointer<MonitorScheduler> self(this);
    std::optional<QString> failure;
    try {
        while (co_await step()) {
        }
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!self || m_disposed) co_return;
    m_ended = true;
    if (failure) {
        Q_EMIT failed(*failure);
    } else {
        Q_EMIT snapshotReady(snapshot());
    }
    if (!self) co_return;
    stop();
    Q_EMIT finished();
}

QCoro::Task<bool> MonitorScheduler::step()
{
    QPointer<MonitorScheduler> self(this);
    if (m_stopped) co_return false;
    if (m_paused) {
        std::shared_ptr<Gate> gate = m_gate; // lives on if the scheduler goes
        gate->open = false;
        co_await gate->point.until([open = &gate->open] { return *open; }); // holds no owner: GCC 12 destroys a co_await temporary twice
        co_return self && !m_disposed && !m_stopped;
    }

    const QDateTime at = clock();
    MonitorSample sample;
    m_inRun = true;
    m_runSlept = false;
    m_nextRunAt.reset();
    try {
        MonitorRun run = m_run; // the scheduler may go while the run is waiting
        sample = co_await run(m_target);
    } catch (...) {
        sample = MonitorSample{};
        sample.error = friendlyErrorMessage(std::current_exception());
    }
    if (!self) co_return false;
    m_inRun = false;
    if (m_runSlept) {
        sample = MonitorSample{};
        sample.error = kMonitorSleptText;
    }
    sample.at = at;
    if (m_stopped) co_return false;

    m_samples.append(sample);
    while (m_samples.size() > kMaxSamples) m_samples.removeFirst();
    ++m_runsTotal;
    if (!sample.isMeasured()) ++m_failedRunsTotal;
    // The run that makes up for missed ones leaves their count on show until the next.
    if (!m_catchingUp) m_missedRuns = 0;
    m_catchingUp = false;

    std::optional<QDateTime> lastAlertAt;
    if (m_lastAlert) lastAlertAt = m_lastAlert->at;
    m_assessment = evaluateMonitorSeries(lastAlertAt, clock(), m_samples, m_settings);

    if (m_assessment.shouldAlert) {
        MonitorAlert alert{clock(), m_target, m_assessment.baselineMbps.value_or(0.0),
                           m_assessment.latestMbps.value_or(0.0), m_assessment.runsBelow};
        m_lastAlert = alert;
        ++m_alertsTotal;
        std::shared_ptr<MonitorAlerter> alerter = m_alerter;
        try {
            co_await alerter->alert(alert);
        } catch (...) {
            qCWarning(lcMonitor).noquote() << QStringLiteral("MonitorScheduler: alert delivery failed: %1")
                                                  .arg(describeException(std::current_exception()));
        }
        if (!self) co_return false;
    }

    Q_EMIT snapshotReady(snapshot());
    if (!self || m_stopped) co_return false;
    const bool alive = co_await waitForNextRun();
    co_return alive;
}

QCoro::Task<bool> MonitorScheduler::waitForNextRun()
{
    QPointer<MonitorScheduler> self(this);
    std::shared_ptr<Gate> gate = m_gate; // lives on if the scheduler goes
    m_nextRunAt = clock().addMSecs(m_interval.count());
    m_woke = false;
    std::chrono::milliseconds wait = m_interval;
    for (;;) {
        const quint64 token = ++gate->wait;
        gate->open = false;
        if (delay) {
            startDetached(Gate::openAfter(gate, token, delay, wait), QStringLiteral("MonitorScheduler: delay"));
        } else {
            m_timer.start(wait);
        }
        co_await gate->point.until([open = &gate->open] { return *open; }); // holds no owner: GCC 12 destroys a co_await temporary twice
        if (!self || m_disposed) co_return false;
        // A delay counts the monotonic clock, which stands still while the computer
        // sleeps: after waking, what is left is measured by the wall clock.
        if (!m_woke) break;
        m_woke = false;
        if (m_stopped) break;
        const qint64 left = m_nextRunAt ? clock().msecsTo(*m_nextRunAt) : 0;
        wait = left > 0 ? std::chrono::milliseconds(left) : std::chrono::milliseconds(kRunAfterWake);
        if (left <= 0) m_nextRunAt = clock().addMSecs(wait.count());
    }
    ++gate->wait; // a delay still running opens nothing
    m_timer.stop();
    co_return true;
}

} // namespace norvalin
