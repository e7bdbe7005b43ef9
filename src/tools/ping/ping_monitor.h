#pragma once
// The ping monitor: a TCP connection to one host and port once a second, timed and closed
// again at once, with a window of the latest 60 probes and its summary.
#include "core/typed_address.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

class Error;

enum class PingOutcome { connected, refused, timeout, unreachable, dnsFailure, permissionDenied };

// "connected", "refused", "timeout", "unreachable", "dnsFailure", "permissionDenied".
QString pingOutcomeName(PingOutcome outcome);
// "connected", "refused (host answered)", "no answer", ... as the ping page and `norvalin ping`
// word a probe.
QString pingOutcomeWords(PingOutcome outcome);
// A refusal is an answer too: the host replied.
inline bool isAnswered(PingOutcome outcome)
{
    return outcome == PingOutcome::connected || outcome == PingOutcome::refused;
}

struct PingProbeResult {
    PingOutcome outcome = PingOutcome::unreachable;
    std::optional<double> rtt; // milliseconds
};

struct PingSample {
    int seq = 0;
    PingOutcome outcome = PingOutcome::unreachable;
    std::optional<double> rtt; // only for an answered probe with a finite round trip >= 0
};

struct PingSummary {
    int count = 0;
    int answered = 0;
    int timedOut = 0;
    int failed = 0;
    std::optional<double> minMs;
    std::optional<double> meanMs;
    std::optional<double> maxMs;
    std::optional<double> jitterMs;
    std::optional<double> lossPercent;
};

struct PingSnapshot {
    QString host;
    int port = 0;
    QList<PingSample> samples; // the window, oldest first
    PingSummary summary;       // of the window
    int sent = 0;
    int answered = 0;
    int timedOut = 0;
    int failed = 0;
    bool running = true;

    std::optional<PingSample> latest() const
    {
        if (samples.isEmpty()) return std::nullopt;
        return samples.last();
    }
};

PingOutcome classifyPingOutcome(const Error &error, std::chrono::microseconds elapsed,
                                std::chrono::microseconds timeout);
PingOutcome classifyPingOutcome(const std::exception_ptr &error, std::chrono::microseconds elapsed,
                                std::chrono::microseconds timeout);
PingSummary summarizePings(const QList<PingSample> &samples);
// The window in one sentence, fixed English as `norvalin ping --json` writes it: "2 of 60
// probes got no answer.", "Waiting for the first probe." ...
QString lossHeadline(const PingSummary &summary);
// The same sentence for people, in their language.
QString lossHeadlineWords(const PingSummary &summary);
// For people: "—" without a figure, "0%", "3.3%" below 10, "25%" from 10, in the user's
// locale ("3,3 %" in German).
QString formatLossPercent(std::optional<double> lossPercent);

// The addresses to try for a host as typed: an IPv4 or IPv6 literal (brackets allowed, a
// link-local one with its zone, "fe80::1%eth0") as it is, a name through the system's resolver
// within the limit. Throws as lookupHostAddresses does.
using PingResolve = std::function<QCoro::Task<QList<QHostAddress>>(QString host, std::chrono::milliseconds limit)>;
QCoro::Task<QList<QHostAddress>> resolvePingHost(QString host, std::chrono::milliseconds limit);

// The address a session probes, looked up once and again only after a probe that was not
// answered (the name may have moved).
struct PingAddressCache {
    std::optional<QHostAddress> address;
};

// One probe through the cache. A look-up that fails or runs out of time is dnsFailure and
// counts nowhere near the loss rate; the stopwatch runs for the handshake alone.
QCoro::Task<PingProbeResult> cachedPingProbe(std::shared_ptr<PingAddressCache> cache, PingResolve resolve, QString host,
                                             int port, std::chrono::milliseconds timeout);
// cachedPingProbe with a cache of its own and the system's resolver.
QCoro::Task<PingProbeResult> tcpPingProbe(QString host, int port, std::chrono::milliseconds timeout);

struct PingState;

class PingMonitor {
public:
    using Probe = std::function<QCoro::Task<PingProbeResult>(QString host, int port, std::chrono::milliseconds timeout)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kInterval{1000};
    static constexpr std::chrono::milliseconds kTimeout{2000};
    static constexpr int kWindow = 60;

    PingMonitor(QString host, int port);
    ~PingMonitor();

    // A snapshot after every probe and a final one when the loop ends. Destroying the
    // sequence stops the monitor. One session per object: a second call throws
    // "PingMonitor runs one session; construct a new one.".
    QCoro::AsyncGenerator<PingSnapshot> start();
    // Idempotent: ends a pending wait at once; a probe in flight finishes but is dropped.
    void stop();
    bool isStopped() const;

    const QString &host() const { return m_host; }
    int port() const { return m_port; }

    // Replaceable (tests). By default cachedPingProbe, with one cache for the session.
    Probe probe;
    Clock clock;

private:
    QString m_host;
    int m_port;
    std::shared_ptr<PingState> m_state;
};

} // namespace norvalin
