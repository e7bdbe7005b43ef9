#include "monitor/monitor_scheduler.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace norvalin {

MonitorScheduler::MonitorScheduler(MonitorTarget target, std::chrono::milliseconds interval, MonitorRun run,
                                   MonitorCancel cancel, std::shared_ptr<MonitorAlerter> alerter, QObject *parent)
    : QObject(parent),
      delay([](std::chrono::milliseconds wait) -> QCoro::Task<void> { co_await QCoro::sleepFor(wait); }),
      clock([] { return QDateTime::currentDateTime(); }),
      m_target(std::move(target)),
      m_interval(interval),
      m_run(std::move(run)),
      m_cancel(std::move(cancel)),
      m_alerter(alerter ? std::move(alerter) : std::make_shared<NoopMonitorAlerter>()),
      m_settings(kRegressionSettings)
{
}

MonitorScheduler::~MonitorScheduler()
{
    m_disposed = true; // a loop released by stop() below tells no one
    stop();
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
    loop();
}

void MonitorScheduler::stop()
{
    if (m_stopped) return;
    m_stopped = true;
    if (m_cancel) m_cancel();
    if (m_paused) Q_EMIT resumed();
}

void MonitorScheduler::setPaused(bool paused)
{
    if (m_paused == paused) return;
    m_paused = paused;
    if (!paused) Q_EMIT resumed();
}

QCoro::Task<void> MonitorScheduler::loop()
{
    QPointer<MonitorScheduler> self(this);
    std::optional<QString> failure;
    try {
        // Not `while (co_await step())`: GCC 12 does not resume such a loop after a step
        // that suspended on a signal.
        for (;;) {
            const bool more = co_await step();
            if (!more) break;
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
        co_await qCoro(this, &MonitorScheduler::resumed);
        co_return self && !m_disposed && !m_stopped;
    }

    const QDateTime at = clock();
    MonitorSample sample;
    m_inRun = true;
    try {
        MonitorRun run = m_run; // the scheduler may go while the run is waiting
        sample = co_await run(m_target);
    } catch (...) {
        sample = MonitorSample{};
        sample.error = describeException(std::current_exception());
    }
    if (!self) co_return false;
    m_inRun = false;
    sample.at = at;
    if (m_stopped) co_return false;

    m_samples.append(sample);
    while (m_samples.size() > kMaxSamples) m_samples.removeFirst();
    ++m_runsTotal;
    if (!sample.isMeasured()) ++m_failedRunsTotal;
    m_missedRuns = 0;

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
    auto wait = delay;
    co_await wait(m_interval);
    co_return bool(self);
}

} // namespace norvalin
