#include "tools/ping/ping_screen.h"

#include "core/detached.h"
#include "core/errors.h"
#include "core/formatting.h"
#include "core/logging.h"
#include "core/norvalin_theme.h"
#include "core/blocked_notice.h"

#include <QLocale>
#include <cmath>

namespace norvalin {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

std::optional<double> lossOf(int timedOut, int answered)
{
    if (timedOut + answered == 0) return std::nullopt;
    return timedOut * 100.0 / double(timedOut + answered);
}

} // namespace

QString pingTimeoutText(std::chrono::milliseconds timeout)
{
    const double seconds = double(timeout.count()) / 1000.0;
    if (seconds == std::floor(seconds)) return figureLocale().toString(qint64(seconds));
    return figureLocale().toString(seconds, 'f', 1);
}

PingScreenState::PingScreenState(QObject *parent) : QObject(parent) {}

PingScreenState::~PingScreenState() { close(); }

void PingScreenState::setMonitors(PingMonitors *monitors)
{
    if (monitors == m_monitors) return;
    m_monitors = monitors;
    Q_EMIT monitorsChanged();
}

void PingScreenState::setHost(const QString &host)
{
    if (host == m_host) return;
    m_host = host;
    Q_EMIT changed();
}

void PingScreenState::setPort(const QString &port)
{
    if (port == m_port) return;
    m_port = port;
    Q_EMIT changed();
}

bool PingScreenState::running() const { return m_monitor && !m_monitor->isStopped(); }

bool PingScreenState::probing() const { return running() && m_snapshot && m_snapshot->running; }

QString PingScreenState::introTitle() const { return tr("Is it dropping, or just slow?"); }

QString PingScreenState::introText() const
{
    return tr("A speed test averages over a few seconds, which hides a burst of dropped packets "
              "completely. This watches one host continuously and shows every single result, so a "
              "drop looks like a drop.\n\n"
              "Norvalin opens a TCP connection to the host and port above once a second and times "
              "the handshake. Nothing is sent until you press Start, and probing stops as soon as "
              "you leave this screen.");
}

bool PingScreenState::blocked() const { return m_snapshot && m_snapshot->sent >= 1 && m_snapshot->sent == m_snapshot->failed; }

QString PingScreenState::blockedTitle() const
{
    const auto latest = m_snapshot ? m_snapshot->latest() : std::nullopt;
    if (!latest) return {};
    switch (latest->outcome) {
    case PingOutcome::dnsFailure: return tr("That host name could not be found");
    case PingOutcome::permissionDenied: return localNetworkBlockedTitle();
    default: return tr("No probe could be sent");
    }
}

QString PingScreenState::blockedText() const
{
    const auto latest = m_snapshot ? m_snapshot->latest() : std::nullopt;
    if (!latest) return {};
    switch (latest->outcome) {
    case PingOutcome::dnsFailure:
        //: %1 is the host name typed, %2 an IP address to try instead.
        return tr("No address could be looked up for \"%1\", so no probe has left this device. Check the spelling, or "
                  "enter an IP address such as %2. This says nothing about your connection quality — nothing was "
                  "measured.")
            .arg(m_snapshot->host, QString::fromLatin1(kPingStartHost));
    case PingOutcome::permissionDenied: return localNetworkBlockedText();
    default:
        //: %1 is the host probed.
        return tr("Every attempt failed before it reached the network — there is no route to %1 from this device right "
                  "now. That is a connectivity failure, not packet loss, so no loss rate is shown: nothing was measured "
                  "to lose.")
            .arg(m_snapshot->host);
    }
}

QString PingScreenState::lossText() const
{
    return formatLossPercent(m_snapshot ? m_snapshot->summary.lossPercent : std::nullopt);
}

PingScreenState::LossTone PingScreenState::lossTone() const
{
    const std::optional<double> loss = m_snapshot ? m_snapshot->summary.lossPercent : std::nullopt;
    if (!loss || !std::isfinite(*loss)) return LossTone::NoFigure;
    if (*loss == 0) return LossTone::NoLoss;
    return *loss < 2 ? LossTone::SomeLoss : LossTone::HeavyLoss;
}

QColor PingScreenState::lossColor() const
{
    const ThemeColors &theme = norvalinTheme();
    switch (lossTone()) {
    case LossTone::NoFigure: return theme.unrated;
    case LossTone::NoLoss: return theme.primary;
    case LossTone::SomeLoss: return theme.warning;
    case LossTone::HeavyLoss: return theme.error;
    }
    return theme.unrated;
}

QString PingScreenState::headline() const
{
    return lossHeadlineWords(m_snapshot ? m_snapshot->summary : PingSummary{});
}

QString PingScreenState::scopeLine() const
{
    if (!m_snapshot) return {};
    const PingSnapshot &s = *m_snapshot;
    const QLocale locale = figureLocale();
    // Separate facts side by side, each worded on its own.
    //: %1 is how many of the window's %n probes are shown so far.
    QStringList parts{tr("Last %1 of %n probes shown", "", PingMonitor::kWindow).arg(locale.toString(s.summary.count)),
                      //: %1 probes sent since Start; %2 the share of them that got no answer ("1.4%").
                      tr("since start: %1 sent, %2 lost")
                          .arg(locale.toString(s.sent), formatLossPercent(lossOf(s.timedOut, s.answered)))};
    //: How many probes since Start could not leave this device at all.
    if (s.failed >= 1) parts << tr("%n could not be sent", "", s.failed);
    return parts.join(kMiddleDot);
}

QList<double> PingScreenState::trendValues() const
{
    QList<double> values;
    if (!m_snapshot) return values;
    for (const PingSample &sample : m_snapshot->samples) {
        if (isAnswered(sample.outcome) && sample.rtt) values.append(*sample.rtt);
    }
    return values;
}

QString PingScreenState::trendPlaceholder() const
{
    return tr("Two answered probes are needed before a trend line means anything.");
}

QVariant PingScreenState::stripSamples() const
{
    return QVariant::fromValue(m_snapshot ? m_snapshot->samples : QList<PingSample>{});
}

QString PingScreenState::minText() const { return formatMs(m_snapshot ? m_snapshot->summary.minMs : std::nullopt); }
QString PingScreenState::avgText() const { return formatMs(m_snapshot ? m_snapshot->summary.meanMs : std::nullopt); }
QString PingScreenState::maxText() const { return formatMs(m_snapshot ? m_snapshot->summary.maxMs : std::nullopt); }
QString PingScreenState::jitterText() const { return formatMs(m_snapshot ? m_snapshot->summary.jitterMs : std::nullopt); }

QString PingScreenState::latestLine() const
{
    const auto latest = m_snapshot ? m_snapshot->latest() : std::nullopt;
    if (!latest) return tr("No probe has completed yet.");
    const QString target = QStringLiteral("%1:%2").arg(m_snapshot->host).arg(m_snapshot->port);
    const QString number = figureLocale().toString(latest->seq);
    if (latest->rtt) {
        //: The newest probe: %1 its number, %2 host:port, %3 how it went ("connected"), %4 its round trip ("12 ms").
        return tr("Probe %1 to %2 — %3 in %4.").arg(number, target, pingOutcomeWords(latest->outcome), formatMs(latest->rtt));
    }
    //: The newest probe: %1 its number, %2 host:port, %3 how it went ("no answer").
    return tr("Probe %1 to %2 — %3.").arg(number, target, pingOutcomeWords(latest->outcome));
}

QStringList PingScreenState::methodNote() const
{
    return {
        tr("This is a TCP connect probe, not an ICMP ping. Norvalin opens a connection to the host and "
           "port you chose, times the handshake, and closes it. Phone platforms do not let an app send "
           "ICMP echoes at all, so `ping` in a terminal measures the same round trip with a different "
           "packet and the two will not agree exactly."),
        //: %1 is the probe's time-out in seconds ("2").
        tr("A connection that is REFUSED still counts as answered: a refusal means the host sent a reply "
           "back, so it is reachable — it simply is not listening on that port. Only a probe that "
           "gets no answer within %1 s counts as loss. A probe that could not be sent at all (no route, "
           "unknown host name, blocked by the system) is counted separately and left out of the loss "
           "rate, because it says nothing about whether packets are being dropped.")
            .arg(pingTimeoutText(PingMonitor::kTimeout)),
        tr("Probes run only while this screen is open. If the host you chose is on the internet rather "
           "than on your own network, this traffic leaves your local network to reach it."),
    };
}

void PingScreenState::start()
{
    if (m_closed) return;
    m_host = m_host.trimmed();
    m_hostError = typedHostError(m_host).value_or(QString());
    const std::optional<int> port = parsePort(m_port);
    m_portError = port ? QString() : tr("Enter a port between 1 and 65535.");
    Q_EMIT changed();
    if (!m_hostError.isEmpty() || !port) return;
    if (!m_monitors || !m_monitors->make) {
        qCWarning(lcTools) << "PingScreenState: no monitors to start";
        return;
    }

    endMonitor();
    const quint64 generation = m_generation;
    m_monitor = m_monitors->make(m_host, *port);
    m_snapshot.reset();
    Q_EMIT changed();
    try {
        startDetached(follow(generation, m_monitor->start()), QStringLiteral("PingScreenState: following the monitor")); // goes on by itself; it checks the generation after every snapshot
    } catch (...) {
        qCWarning(lcTools).noquote()
            << QStringLiteral("PingScreenState: monitor start failed: %1").arg(describeException(std::current_exception()));
        m_monitor.reset();
        Q_EMIT changed();
    }
}

void PingScreenState::stop()
{
    if (!m_monitor) return;
    m_monitor->stop();
    Q_EMIT changed();
}

void PingScreenState::close()
{
    if (m_closed) return;
    m_closed = true;
    endMonitor();
}

void PingScreenState::endMonitor()
{
    ++m_generation; // whatever the earlier monitor still delivers is ignored
    if (m_monitor) m_monitor->stop();
    m_monitor.reset();
}

QCoro::Task<void> PingScreenState::follow(quint64 generation, QCoro::AsyncGenerator<PingSnapshot> snapshots)
{
    QPointer<PingScreenState> self(this);
    try {
        for (auto it = co_await snapshots.begin(); it != snapshots.end(); co_await ++it) {
            if (!self || m_generation != generation) co_return;
            m_snapshot = *it;
            Q_EMIT changed();
        }
    } catch (...) {
        // The live display just ends; the page says nothing about it.
        qCWarning(lcTools).noquote()
            << QStringLiteral("PingScreenState: ping monitor failed: %1").arg(describeException(std::current_exception()));
    }
    if (!self || m_generation != generation) co_return;
    Q_EMIT changed();
}

} // namespace norvalin
