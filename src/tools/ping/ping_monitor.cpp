#include "tools/ping/ping_monitor.h"

#include "core/errors.h"
#include "core/formatting.h"
#include "core/friendly_errors.h"
#include "measure/ping_stats.h"
#include "platform/host_lookup.h"
#include "platform/tcp_connect.h"
#include "platform/wait_point.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace norvalin {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const QString kOneSession = QStringLiteral("PingMonitor runs one session; construct a new one.");

} // namespace

// What the loop and stop() share; the loop holds it, so stop() after the listener went
// away is harmless.
struct PingState {
    QString host;
    int port = 0;
    PingMonitor::Probe probe;
    PingMonitor::Clock clock;
    QList<PingSample> window;
    int sent = 0;
    int answered = 0;
    int timedOut = 0;
    int failed = 0;
    bool started = false;
    bool stopped = false;
    WaitPoint wake;

    void record(const PingProbeResult &result)
    {
        ++sent;
        PingSample sample;
        sample.seq = sent;
        sample.outcome = result.outcome;
        if (isAnswered(result.outcome)) {
            ++answered;
        } else if (result.outcome == PingOutcome::timeout) {
            ++timedOut;
        } else {
            ++failed;
        }
        if (isAnswered(result.outcome) && result.rtt && std::isfinite(*result.rtt) && *result.rtt >= 0) {
            sample.rtt = result.rtt;
        }
        window.append(sample);
        while (window.size() > PingMonitor::kWindow) window.removeFirst();
    }

    PingSnapshot snapshot() const
    {
        PingSnapshot s;
        s.host = host;
        s.port = port;
        s.samples = window;
        s.summary = summarizePings(window);
        s.sent = sent;
        s.answered = answered;
        s.timedOut = timedOut;
        s.failed = failed;
        s.running = !stopped;
        return s;
    }
};

namespace {

struct StopOnExit {
    std::shared_ptr<PingState> st;
    ~StopOnExit()
    {
        st->stopped = true;
        st->wake.notify();
    }
};

QCoro::AsyncGenerator<PingSnapshot> runPing(std::shared_ptr<PingState> st)
{
    StopOnExit guard{st};
    while (!st->stopped) {
        const auto cycleStart = st->clock();
        PingProbeResult result;
        try {
            result = co_await st->probe(st->host, st->port, PingMonitor::kTimeout);
        } catch (...) {
            const auto elapsed = std::chrono::duration_cast<microseconds>(st->clock() - cycleStart);
            result = PingProbeResult{classifyPingOutcome(std::current_exception(), elapsed, PingMonitor::kTimeout),
                                     std::nullopt};
        }
        if (st->stopped) break;
        st->record(result);
        co_yield st->snapshot();
        if (st->stopped) break;
        const auto spent = std::chrono::duration_cast<milliseconds>(st->clock() - cycleStart);
        if (spent < PingMonitor::kInterval) {
            co_await st->wake.until([&st] { return st->stopped; }, PingMonitor::kInterval - spent);
        }
    }
    st->stopped = true;
    co_yield st->snapshot();
}

} // namespace

QString pingOutcomeName(PingOutcome outcome)
{
    switch (outcome) {
    case PingOutcome::connected: return QStringLiteral("connected");
    case PingOutcome::refused: return QStringLiteral("refused");
    case PingOutcome::timeout: return QStringLiteral("timeout");
    case PingOutcome::unreachable: return QStringLiteral("unreachable");
    case PingOutcome::dnsFailure: return QStringLiteral("dnsFailure");
    case PingOutcome::permissionDenied: return QStringLiteral("permissionDenied");
    }
    return {};
}

PingOutcome classifyPingOutcome(const Error &error, microseconds elapsed, microseconds timeout)
{
    if (isNameLookupFailure(error)) return PingOutcome::dnsFailure;
    switch (classifyProbeError(error)) {
    case ProbeOutcome::refused: return PingOutcome::refused;
    case ProbeOutcome::permissionDenied: return PingOutcome::permissionDenied;
    default: break;
    }
    if (error.kind() == Error::Kind::Timeout || error.osErrorCode() == ETIMEDOUT) return PingOutcome::timeout;
    return elapsed < timeout ? PingOutcome::unreachable : PingOutcome::timeout;
}

PingOutcome classifyPingOutcome(const std::exception_ptr &error, microseconds elapsed, microseconds timeout)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return classifyPingOutcome(e, elapsed, timeout);
    } catch (...) {
        return classifyPingOutcome(Error::generic(describeException(std::current_exception())), elapsed, timeout);
    }
}

PingSummary summarizePings(const QList<PingSample> &samples)
{
    PingSummary s;
    PingStats rtts;
    double sum = 0;
    for (const PingSample &sample : samples) {
        ++s.count;
        if (isAnswered(sample.outcome)) {
            ++s.answered;
            if (sample.rtt && std::isfinite(*sample.rtt)) {
                const double v = *sample.rtt;
                rtts.samples.push_back(v);
                sum += v;
                s.minMs = s.minMs ? std::min(*s.minMs, v) : v;
                s.maxMs = s.maxMs ? std::max(*s.maxMs, v) : v;
            }
        } else if (sample.outcome == PingOutcome::timeout) {
            ++s.timedOut;
        } else {
            ++s.failed;
        }
    }
    if (!rtts.samples.empty()) s.meanMs = sum / double(rtts.samples.size());
    s.jitterMs = rtts.measuredJitterMs();
    if (s.answered + s.timedOut > 0) s.lossPercent = s.timedOut * 100.0 / double(s.answered + s.timedOut);
    return s;
}

QString lossHeadline(const PingSummary &summary)
{
    if (summary.answered == 0 && summary.timedOut == 0) {
        return summary.failed > 0 ? QStringLiteral("No probe could be sent yet.")
                                  : QStringLiteral("Waiting for the first probe.");
    }
    if (summary.timedOut == 0) return QStringLiteral("Every probe was answered \u2014 nothing was dropped.");
    return QStringLiteral("%1 of %2 probes got no answer.").arg(summary.timedOut).arg(summary.answered + summary.timedOut);
}

QString lossHeadlineWords(const PingSummary &summary)
{
    if (summary.answered == 0 && summary.timedOut == 0) {
        return summary.failed > 0 ? QCoreApplication::translate("PingWording", "No probe could be sent yet.")
                                  : QCoreApplication::translate("PingWording", "Waiting for the first probe.");
    }
    if (summary.timedOut == 0) {
        return QCoreApplication::translate("PingWording", "Every probe was answered — nothing was dropped.");
    }
    //: %1 probes of the %n answered or lost in the window got no answer.
    return QCoreApplication::translate("PingWording", "%1 of %n probes got no answer.", "",
                                       summary.answered + summary.timedOut)
        .arg(figureLocale().toString(summary.timedOut));
}

QString formatLossPercent(std::optional<double> lossPercent)
{
    if (!lossPercent || !std::isfinite(*lossPercent)) return QStringLiteral("\u2014");
    const QLocale locale = figureLocale();
    const QString figure = *lossPercent == 0 ? locale.toString(0)
                           : *lossPercent < 10 ? locale.toString(*lossPercent, 'f', 1)
                                               : locale.toString(*lossPercent, 'f', 0);
    //: A share of probes lost; German writes a space before the sign ("3,3 %").
    return QCoreApplication::translate("PingWording", "%1%").arg(figure);
}

QCoro::Task<QList<QHostAddress>> resolvePingHost(QString host, milliseconds limit)
{
    QString literal = host.trimmed();
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']'))) {
        literal = literal.mid(1, literal.size() - 2);
    }
    const QHostAddress address(literal); // takes a zone ("%eth0") as the scope
    if (!address.isNull()) co_return QList<QHostAddress>{address};
    co_return co_await lookupHostAddresses(literal, limit);
}

QCoro::Task<PingProbeResult> cachedPingProbe(std::shared_ptr<PingAddressCache> cache, PingResolve resolve, QString host,
                                             int port, milliseconds timeout)
{
    if (!cache->address) {
        try {
            const QList<QHostAddress> addresses = co_await resolve(host, timeout);
            if (addresses.isEmpty()) co_return PingProbeResult{PingOutcome::dnsFailure, std::nullopt};
            cache->address = addresses.first();
        } catch (...) {
            // Unknown, or the resolver did not answer in time: nothing was sent either way.
            co_return PingProbeResult{PingOutcome::dnsFailure, std::nullopt};
        }
    }
    const QHostAddress address = *cache->address;
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [started] {
        return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - started);
    };
    PingProbeResult result{PingOutcome::connected, std::nullopt};
    try {
        co_await tcpConnectOnce(address, quint16(port), timeout);
        result.rtt = double(elapsed().count()) / 1000.0;
    } catch (...) {
        const microseconds spent = elapsed();
        result.outcome = classifyPingOutcome(std::current_exception(), spent, timeout);
        if (result.outcome == PingOutcome::refused) result.rtt = double(spent.count()) / 1000.0;
    }
    if (!isAnswered(result.outcome)) cache->address.reset();
    co_return result;
}

QCoro::Task<PingProbeResult> tcpPingProbe(QString host, int port, milliseconds timeout)
{
    co_return co_await cachedPingProbe(std::make_shared<PingAddressCache>(), &resolvePingHost, std::move(host), port,
                                       timeout);
}

PingMonitor::PingMonitor(QString host, int port)
    : probe([cache = std::make_shared<PingAddressCache>()](QString host, int port, milliseconds timeout) {
        return cachedPingProbe(cache, &resolvePingHost, std::move(host), port, timeout);
    })
    , clock([] { return std::chrono::steady_clock::now(); })
    , m_host(std::move(host))
    , m_port(port)
    , m_state(std::make_shared<PingState>())
{
}

PingMonitor::~PingMonitor() { stop(); }

QCoro::AsyncGenerator<PingSnapshot> PingMonitor::start()
{
    if (m_state->started) throw Error::state(kOneSession);
    m_state->started = true;
    m_state->host = m_host;
    m_state->port = m_port;
    m_state->probe = probe;
    m_state->clock = clock;
    return runPing(m_state);
}

void PingMonitor::stop()
{
    m_state->stopped = true;
    m_state->wake.notify();
}

bool PingMonitor::isStopped() const { return m_state->stopped; }

QString pingOutcomeWords(PingOutcome outcome)
{
    switch (outcome) {
    //: How one probe went: the connection to the host was made.
    case PingOutcome::connected: return QCoreApplication::translate("PingWording", "connected");
    //: How one probe went: the host refused the connection, which still counts as an answer.
    case PingOutcome::refused: return QCoreApplication::translate("PingWording", "refused (host answered)");
    case PingOutcome::timeout: return QCoreApplication::translate("PingWording", "no answer");
    case PingOutcome::unreachable: return QCoreApplication::translate("PingWording", "network unreachable");
    case PingOutcome::dnsFailure: return QCoreApplication::translate("PingWording", "host name not found");
    case PingOutcome::permissionDenied: return QCoreApplication::translate("PingWording", "blocked by the system");
    }
    return {};
}

} // namespace norvalin
