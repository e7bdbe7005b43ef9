#include "monitor/monitor_screen.h"

#include "core/detached.h"
#include "core/formatting.h"
#include "core/relative_time.h"
#include "core/logging.h"
#include "core/settings_service.h"
#include "internet/internet_disclosure.h"
#include "monitor/monitor_copy.h"
#include "core/typed_address.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQuickItem>

namespace norvalin {

using namespace std::chrono_literals;

QString monitorCountLine(const MonitorSnapshot &snapshot)
{
    const qsizetype n = snapshot.samples.size();
    //: %1 is the interval, e.g. "1 hour".
    return Wording("MonitorScreen", Reader::person)
        .counted(QT_TRANSLATE_N_NOOP("MonitorScreen", "%n runs this session, every %1"), "%n run this session, every %1",
                 int(n))
        .arg(monitorIntervalLabel(snapshot.interval));
}

const QList<std::chrono::milliseconds> &MonitorScreenState::intervalChoices()
{
    static const QList<std::chrono::milliseconds> choices{15min, 30min, 1h, 3h, 6h};
    return choices;
}

MonitorScreenState::MonitorScreenState(QObject *parent) : QObject(parent), m_runs(this)
{
    m_clockTick.setInterval(30s);
    connect(&m_clockTick, &QTimer::timeout, this, &MonitorScreenState::refresh);
    // Lifecycle changes of the application change nothing here: the desktop build has no
    // background service to hand the session to, and it never takes a keep-alive.
}

MonitorScreenState::~MonitorScreenState()
{
    teardown();
}

SettingsService *MonitorScreenState::settings() const { return m_settings; }

void MonitorScreenState::setSettings(SettingsService *settings)
{
    if (m_settings == settings) return;
    m_settings = settings;
    Q_EMIT sourcesChanged();
}

void MonitorScreenState::setSessions(MonitorSessions *sessions)
{
    if (m_sessions == sessions) return;
    m_sessions = sessions;
    Q_EMIT sourcesChanged();
}

void MonitorScreenState::setKind(Kind kind)
{
    if (running()) return;
    if (m_kind == kind && !m_consentRefused) return;
    m_kind = kind;
    m_consentRefused = false;
    Q_EMIT changed();
}

QStringList MonitorScreenState::intervalLabels() const
{
    QStringList labels;
    for (std::chrono::milliseconds interval : intervalChoices()) labels << monitorIntervalLabel(interval);
    return labels;
}

void MonitorScreenState::setIntervalIndex(int index)
{
    if (running() || index < 0 || index >= intervalChoices().size() || index == m_intervalIndex) return;
    m_intervalIndex = index;
    Q_EMIT changed();
}

void MonitorScreenState::setAddress(const QString &address)
{
    if (m_address == address) return;
    m_address = address;
    Q_EMIT changed();
}

void MonitorScreenState::setPort(const QString &port)
{
    if (m_port == port) return;
    m_port = port;
    Q_EMIT changed();
}

bool MonitorScreenState::running() const
{
    return m_scheduler && m_scheduler->isStarted() && !m_scheduler->isStopped();
}

QString MonitorScreenState::noticeTitle() const
{
    return tr("Runs while this screen is open on this computer");
}

QString MonitorScreenState::noticeText() const
{
    return tr("Monitoring runs for as long as Norvalin is open and this screen is in front. There is no background "
              "service in the desktop build, so leaving this screen or closing the window stops it. Alerts appear on "
              "this screen and as a desktop notification.");
}

QString MonitorScreenState::dataUseLine() const
{
    const MonitorTarget target = m_kind == Kind::Internet ? MonitorTarget::internet() : MonitorTarget::lanPeer({}, 0);
    std::optional<double> download;
    std::optional<double> upload;
    if (m_snapshot) {
        for (qsizetype i = m_snapshot->samples.size() - 1; i >= 0; --i) {
            const MonitorSample &s = m_snapshot->samples.at(i);
            if (!s.isMeasured()) continue;
            download = s.downloadMbps;
            upload = s.uploadMbps;
            break;
        }
    }
    return monitorDataUseLine(target, interval(), download, upload);
}

QString MonitorScreenState::ruleText() const { return monitorRuleSentence(); }

QString MonitorScreenState::notStartedText() const
{
    return tr("Nothing was started and no data was sent. A scheduled internet test contacts Cloudflare on a timer, so "
              "Norvalin will not run one until you have read and accepted that notice. You can start again to read it, "
              "or watch a device on this network instead — that traffic never leaves your network.");
}

QString MonitorScreenState::alertTitle() const
{
    return hasAlert() ? monitorAlertTitle(*m_snapshot->lastAlert) : QString();
}

QString MonitorScreenState::alertBody() const
{
    return hasAlert() ? monitorAlertBody(*m_snapshot->lastAlert) : QString();
}

QString MonitorScreenState::alertRaised() const
{
    //: When the alert was raised; %1 is how long ago, e.g. "5m ago".
    return hasAlert() ? tr("Raised %1").arg(relativeTime(m_snapshot->lastAlert->at, now())) : QString();
}

bool MonitorScreenState::paused() const
{
    if (m_scheduler) return m_scheduler->isPaused();
    return m_snapshot && m_snapshot->paused;
}

QString MonitorScreenState::pausedText() const
{
    return tr("No runs are happening right now. Monitoring picks up again when Norvalin is back in front of you.");
}

QString MonitorScreenState::missedRunsNotice() const
{
    if (!m_snapshot) return {};
    const int missed = m_scheduler ? m_scheduler->missedRuns() : m_snapshot->missedRuns;
    return monitorMissedRunsNotice(missed).value_or(QString());
}

QString MonitorScreenState::progressLine() const
{
    return m_snapshot ? monitorProgressLine(m_snapshot->assessment) : QString();
}

QList<double> MonitorScreenState::chartValues() const
{
    QList<double> values;
    if (!m_snapshot) return values;
    for (const MonitorSample &s : m_snapshot->samples) {
        if (s.isMeasured()) values << *s.downloadMbps;
    }
    return values;
}

QString MonitorScreenState::chartNote() const
{
    return tr("The chart appears once there are two measured runs.");
}

QString MonitorScreenState::countLine() const
{
    return m_snapshot ? monitorCountLine(*m_snapshot) : QString();
}

void MonitorScreenState::toggle(QQuickItem *context)
{
    if (running()) {
        stop();
    } else {
        start(context);
    }
}

void MonitorScreenState::start(QQuickItem *context)
{
    if (m_starting || running()) return;
    startDetached(startSession(context), QStringLiteral("MonitorScreenState: session start")); // runs on by itself while the notice is open
}

QCoro::Task<void> MonitorScreenState::startSession(QPointer<QQuickItem> context)
{
    QPointer<MonitorScreenState> self(this);
    m_halt.reset();
    MonitorTarget target = MonitorTarget::internet();
    if (m_kind == Kind::LanPeer) {
        const QString host = m_address.trimmed();
        const std::optional<int> port = parsePort(m_port);
        m_addressError = typedHostError(host);
        m_portError.reset();
        if (!port) m_portError = tr("Enter a port between 1 and 65535.");
        Q_EMIT changed();
        if (m_addressError || m_portError) co_return;
        target = MonitorTarget::lanPeer(host, *port);
    }

    MonitorSessionOptions options;
    if (target.kind == MonitorTargetKind::internet) {
        if (m_settings) {
            m_starting = true;
            Q_EMIT changed();
            options.consent = co_await requestInternetTestConsent(context, m_settings);
            if (!self) co_return;
            m_starting = false;
        }
        if (!options.consent) {
            m_consentRefused = true;
            Q_EMIT changed();
            co_return;
        }
    }
    if (!m_sessions || !m_sessions->make) {
        qCWarning(lcMonitor).noquote() << "MonitorScreenState: no sessions to start";
        co_return;
    }
    MadeMonitorSession made = m_sessions->make(target, interval(), std::move(options));
    if (!made.session) {
        // The internet service setting does not hold.
        m_halt = std::make_pair(tr("Not started"), made.service.message);
        Q_EMIT changed();
        co_return;
    }

    m_consentRefused = false;
    teardown();
    m_session = std::move(made.session);
    MonitorScheduler *scheduler = m_scheduler = &m_session->scheduler();
    connect(scheduler, &MonitorScheduler::snapshotReady, this, [this](const MonitorSnapshot &snapshot) {
        m_snapshot = snapshot;
        if (m_session && m_session->consentWithdrawn()) haltForWithdrawnConsent();
        refresh();
    });
    connect(scheduler, &MonitorScheduler::pausedChanged, this, &MonitorScreenState::refresh);
    connect(scheduler, &MonitorScheduler::failed, this, &MonitorScreenState::refresh);
    connect(scheduler, &MonitorScheduler::finished, this, &MonitorScreenState::refresh);
    m_snapshot.reset();
    scheduler->start(); // the first run begins now; the button reads "Stop monitoring"
    refresh();
}

void MonitorScreenState::haltForWithdrawnConsent()
{
    m_halt = std::make_pair(
        tr("Monitoring stopped"),
        tr("You withdrew your agreement to the internet test, so monitoring stopped and nothing more was sent to the "
           "speed-test service. Start again to read the notice and decide, or watch a device on this network instead."));
    // The scheduler stays until the next Start; its final snapshot is the one on screen.
    disconnect(m_scheduler, nullptr, this, nullptr);
    m_scheduler->stop();
}

void MonitorScreenState::stop()
{
    teardown();
    refresh();
}

void MonitorScreenState::teardown()
{
    if (!m_scheduler) return;
    // Unsubscribe first: the snapshot the stopped loop still sends is not drawn over the
    // one on screen.
    disconnect(m_scheduler, nullptr, this, nullptr);
    m_scheduler->stop();
    m_scheduler = nullptr;
    m_session.reset();
}

void MonitorScreenState::showSnapshot(const MonitorSnapshot &snapshot)
{
    m_snapshot = snapshot;
    refresh();
}

void MonitorScreenState::refresh()
{
    if (!m_snapshot && !running()) {
        m_clockTick.stop();
    } else if (!m_clockTick.isActive()) {
        m_clockTick.start();
    }
    m_runs.update(m_snapshot ? m_snapshot->samples : QList<MonitorSample>{}, now());
    Q_EMIT changed();
}

} // namespace norvalin
