#include "tools/ping/ping_monitor.h"

#include "core/errors.h"
#include "tools/ping/ping_screen.h"
#include "tools/scan_fakes.h"

#include <QLocale>
#include <QNetworkInterface>
#include <cerrno>
#include <curl/curl.h>
#include <netdb.h>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace norvalin::test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

PingSample sample(int seq, PingOutcome outcome, std::optional<double> rtt = std::nullopt)
{
    return PingSample{seq, outcome, rtt};
}

TEST(PingMonitorRules, ClassifyOutcome)
{
    const microseconds limit = milliseconds(2000);
    const struct {
        Error error;
        microseconds elapsed;
        PingOutcome outcome;
    } cases[] = {
        {Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nas.invalid"), EAI_NONAME), milliseconds(5),
         PingOutcome::dnsFailure},
        {Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nas.invalid"), EAI_AGAIN), milliseconds(2500),
         PingOutcome::dnsFailure},
        {[] {
             Error e(Error::Kind::Socket, QStringLiteral("Failed host lookup: 'nas.invalid'"));
             e.setCurlCode(CURLE_COULDNT_RESOLVE_HOST);
             return e;
         }(),
         milliseconds(5), PingOutcome::dnsFailure},
        {Error::fromErrno(QStringLiteral("Connection failed"), 111), milliseconds(1), PingOutcome::refused},
        {Error::fromErrno(QStringLiteral("Connection failed"), 1), milliseconds(1), PingOutcome::permissionDenied},
        {Error::timeout(QStringLiteral("connect")), milliseconds(10), PingOutcome::timeout},
        {Error::fromErrno(QStringLiteral("Connection failed"), ETIMEDOUT), milliseconds(10), PingOutcome::timeout},
        // The words of a message count for nothing: they are in the user's language.
        {Error::generic(QStringLiteral("operation Timed Out")), milliseconds(10), PingOutcome::unreachable},
        {Error::generic(QStringLiteral("Failed host lookup: 'nas.invalid'")), milliseconds(5), PingOutcome::unreachable},
        {Error::generic(QStringLiteral("Name or service not known")), milliseconds(5), PingOutcome::unreachable},
        {Error::fromErrno(QStringLiteral("Connection failed"), 113), milliseconds(1999), PingOutcome::unreachable},
        {Error::fromErrno(QStringLiteral("Connection failed"), 113), milliseconds(2000), PingOutcome::timeout},
        {Error::generic(QStringLiteral("something else")), milliseconds(2500), PingOutcome::timeout},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(classifyPingOutcome(c.error, c.elapsed, limit), c.outcome) << c.error.toString().toStdString();
    }
}

TEST(PingMonitorRules, SummaryLossAndHeadline)
{
    const PingSummary empty = summarizePings({});
    EXPECT_EQ(empty.count, 0);
    EXPECT_FALSE(empty.minMs || empty.meanMs || empty.maxMs || empty.jitterMs || empty.lossPercent);
    EXPECT_EQ(lossHeadline(empty), QStringLiteral("Waiting for the first probe."));

    const PingSummary three = summarizePings({sample(1, PingOutcome::connected, 10), sample(2, PingOutcome::refused, 14),
                                              sample(3, PingOutcome::connected, 12)});
    EXPECT_EQ(three.minMs, 10);
    EXPECT_EQ(three.meanMs, 12);
    EXPECT_EQ(three.maxMs, 14);
    EXPECT_EQ(three.jitterMs, 3);
    EXPECT_EQ(three.lossPercent, 0);
    EXPECT_EQ(lossHeadline(three), QStringLiteral("Every probe was answered \u2014 nothing was dropped."));

    const PingSummary lossy = summarizePings({sample(1, PingOutcome::connected, 10), sample(2, PingOutcome::timeout),
                                              sample(3, PingOutcome::refused), sample(4, PingOutcome::dnsFailure),
                                              sample(5, PingOutcome::connected, 11)});
    EXPECT_EQ(lossy.count, 5);
    EXPECT_EQ(lossy.answered, 3);
    EXPECT_EQ(lossy.timedOut, 1);
    EXPECT_EQ(lossy.failed, 1);
    EXPECT_EQ(lossy.lossPercent, 25);
    EXPECT_EQ(lossy.jitterMs, 1);
    EXPECT_EQ(lossHeadline(lossy), QStringLiteral("1 of 4 probes got no answer."));

    const PingSummary unsent = summarizePings({sample(1, PingOutcome::dnsFailure), sample(2, PingOutcome::unreachable)});
    EXPECT_EQ(unsent.failed, 2);
    EXPECT_FALSE(unsent.lossPercent);
    EXPECT_EQ(lossHeadline(unsent), QStringLiteral("No probe could be sent yet."));

    const struct {
        std::optional<double> loss;
        const char *text;
    } formats[] = {
        {std::nullopt, "\u2014"}, {std::numeric_limits<double>::infinity(), "\u2014"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2014"}, {0.0, "0%"}, {100.0 / 30.0, "3.3%"},
        {1.0 / 41 * 100, "2.4%"}, {9.96, "10.0%"}, {10.0, "10%"}, {25.0, "25%"}, {100.0, "100%"},
    };
    for (const auto &f : formats) {
        EXPECT_EQ(formatLossPercent(f.loss), QString::fromUtf8(f.text)) << f.text;
    }
    // The page's sentence says the same in English as the fixed one `norvalin ping --json` writes.
    for (const PingSummary &s : {empty, three, lossy, unsent}) EXPECT_EQ(lossHeadlineWords(s), lossHeadline(s));
}

TEST(PingMonitorRules, FiguresForPeopleFollowTheLocale)
{
    const QLocale old;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(formatLossPercent(100.0 / 30.0), QStringLiteral("3,3%")); // the German catalogue adds its space
    EXPECT_EQ(formatLossPercent(25.0), QStringLiteral("25%"));
    EXPECT_EQ(pingTimeoutText(milliseconds(2500)), QStringLiteral("2,5"));
    EXPECT_EQ(pingTimeoutText(milliseconds(2000)), QStringLiteral("2"));
    QLocale::setDefault(old);
}

// A probe the test scripts, and a clock that moves one interval per probe so no cycle waits.
struct FakeTarget {
    std::function<PingProbeResult(int call)> answer;
    milliseconds probeTime{0};
    int calls = 0;
    std::chrono::steady_clock::time_point now{};
};

void useFakes(PingMonitor &monitor, std::shared_ptr<FakeTarget> target, bool fakeClock = true)
{
    monitor.probe = [target](QString, int, milliseconds timeout) -> QCoro::Task<PingProbeResult> {
        EXPECT_EQ(timeout, milliseconds(2000));
        const int call = ++target->calls;
        if (target->probeTime.count() > 0) co_await QCoro::sleepFor(target->probeTime);
        target->now += milliseconds(1000);
        co_return target->answer(call);
    };
    if (fakeClock) monitor.clock = [target] { return target->now; };
}

TEST(PingMonitorRun, WindowOfSixtyAndCounts)
{
    auto target = std::make_shared<FakeTarget>();
    target->answer = [](int call) -> PingProbeResult {
        if (call % 10 == 0) return {PingOutcome::timeout, std::nullopt};
        if (call % 10 == 5) return {PingOutcome::unreachable, 3.0}; // a round trip of a failure is dropped
        if (call == 7) return {PingOutcome::connected, -1.0};
        return {call % 2 ? PingOutcome::connected : PingOutcome::refused, double(call)};
    };
    PingMonitor monitor(QStringLiteral("10.0.0.1"), 443);
    useFakes(monitor, target);
    auto collect = [&monitor]() -> QCoro::Task<QList<PingSnapshot>> {
        QList<PingSnapshot> seen;
        auto sequence = monitor.start();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            seen.append(*it);
            if (seen.size() == 61) monitor.stop();
        }
        co_return seen;
    };
    const QList<PingSnapshot> seen = runTask(collect());
    ASSERT_EQ(seen.size(), 62); // 61 probes and the final snapshot
    EXPECT_EQ(seen.first().sent, 1);
    EXPECT_EQ(seen.first().latest()->seq, 1);
    EXPECT_TRUE(seen.at(60).running);
    const PingSnapshot &last = seen.last();
    EXPECT_FALSE(last.running);
    EXPECT_EQ(last.host, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(last.port, 443);
    EXPECT_EQ(last.sent, 61);
    ASSERT_EQ(last.samples.size(), 60);
    EXPECT_EQ(last.samples.first().seq, 2);
    EXPECT_EQ(last.samples.last().seq, 61);
    EXPECT_EQ(last.timedOut, 6);
    EXPECT_EQ(last.failed, 6);
    EXPECT_EQ(last.answered, 49);
    EXPECT_EQ(last.summary.count, 60);
    EXPECT_EQ(last.summary.timedOut, 6);
    EXPECT_EQ(last.summary.answered, 48);
    for (const PingSample &s : last.samples) {
        if (!isAnswered(s.outcome) || s.seq == 7) {
            EXPECT_FALSE(s.rtt) << s.seq;
        } else {
            EXPECT_EQ(s.rtt, double(s.seq)) << s.seq;
        }
    }
    EXPECT_EQ(target->calls, 61);

    try {
        auto again = monitor.start();
        ADD_FAILURE() << "a second start must fail";
    } catch (const Error &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("Bad state: PingMonitor runs one session; construct a new one."));
    }
}

TEST(PingMonitorRun, StopEndsTheWaitAndDropsAProbeInFlight)
{
    // Stop in the wait between probes: the sequence ends at once, not after the second.
    {
        auto target = std::make_shared<FakeTarget>();
        target->answer = [](int) { return PingProbeResult{PingOutcome::connected, 1.0}; };
        PingMonitor monitor(QStringLiteral("h"), 1);
        useFakes(monitor, target, false);
        QTimer::singleShot(100, [&monitor] { monitor.stop(); });
        const auto started = std::chrono::steady_clock::now();
        const QList<PingSnapshot> seen = runTask(collectAll(monitor.start()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(800));
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen.last().sent, 1);
        EXPECT_FALSE(seen.last().running);
    }
    // Stop while a probe is out: its result is not recorded.
    {
        auto target = std::make_shared<FakeTarget>();
        target->probeTime = milliseconds(150);
        target->answer = [](int) { return PingProbeResult{PingOutcome::refused, 2.0}; };
        PingMonitor monitor(QStringLiteral("h"), 1);
        useFakes(monitor, target);
        QTimer::singleShot(220, [&monitor] { monitor.stop(); });
        const QList<PingSnapshot> seen = runTask(collectAll(monitor.start()));
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen.last().sent, 1);
        EXPECT_EQ(target->calls, 2);
    }
}

// The first snapshot of a session whose probe throws this after 2.1 s (past the probe's
// limit), as a slow resolver or connection would.
PingSnapshot firstSnapshotAfterThrowing(const Error &thrown)
{
    PingMonitor monitor(QStringLiteral("nonexistent.invalid"), 443);
    std::chrono::steady_clock::time_point now{};
    monitor.clock = [&now] { return now; };
    monitor.probe = [&now, thrown](QString, int, milliseconds) -> QCoro::Task<PingProbeResult> {
        now += milliseconds(2100);
        throw thrown;
        co_return PingProbeResult{};
    };
    auto collect = [&monitor]() -> QCoro::Task<PingSnapshot> {
        auto sequence = monitor.start();
        auto it = co_await sequence.begin();
        PingSnapshot first = *it;
        monitor.stop();
        co_return first;
    };
    return runTask(collect());
}

TEST(PingMonitorRun, ThrowingProbeBecomesASample)
{
    const PingSnapshot first = firstSnapshotAfterThrowing(Error::generic(QStringLiteral("no idea")));
    ASSERT_TRUE(first.latest());
    EXPECT_EQ(first.latest()->outcome, PingOutcome::timeout); // failed after 2 s without a telling message
    EXPECT_FALSE(first.latest()->rtt);
}

// A name that does not resolve is a name failure, which counts nowhere near the loss rate;
// the words of a failure alone make no name failure.
TEST(PingMonitorRun, UnknownHostIsANameFailureNotLoss)
{
    const PingSnapshot unknown =
        firstSnapshotAfterThrowing(Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nonexistent.invalid"), EAI_NONAME));
    ASSERT_TRUE(unknown.latest());
    EXPECT_EQ(unknown.latest()->outcome, PingOutcome::dnsFailure);
    EXPECT_EQ(unknown.failed, 1);
    EXPECT_EQ(unknown.timedOut, 0);
    EXPECT_FALSE(unknown.summary.lossPercent);

    const PingSnapshot words = firstSnapshotAfterThrowing(Error::generic(QStringLiteral("Failed host lookup: 'nonexistent.invalid'")));
    ASSERT_TRUE(words.latest());
    EXPECT_EQ(words.latest()->outcome, PingOutcome::timeout);
    EXPECT_EQ(words.summary.lossPercent, 100);
}

// Real probes, only to loopback.
TEST(PingMonitorProbe, LoopbackAnswers)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpServer closer;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    const int closed = closer.serverPort();
    closer.close();

    const PingProbeResult open = runTask(tcpPingProbe(QStringLiteral("127.0.0.1"), listener.serverPort(), milliseconds(2000)));
    EXPECT_EQ(open.outcome, PingOutcome::connected);
    ASSERT_TRUE(open.rtt);
    EXPECT_GE(*open.rtt, 0);
    const PingProbeResult refused = runTask(tcpPingProbe(QStringLiteral("127.0.0.1"), closed, milliseconds(2000)));
    EXPECT_EQ(refused.outcome, PingOutcome::refused);
    EXPECT_TRUE(refused.rtt);

    QTcpServer v6;
    if (v6.listen(QHostAddress::LocalHostIPv6, 0)) {
        const PingProbeResult bracketed =
            runTask(tcpPingProbe(QStringLiteral("[::1]"), v6.serverPort(), milliseconds(2000)));
        EXPECT_EQ(bracketed.outcome, PingOutcome::connected);
    }
    const PingProbeResult nameless =
        runTask(tcpPingProbe(QStringLiteral("no-such-host.invalid"), 443, milliseconds(2000)), std::chrono::seconds(10));
    EXPECT_TRUE(nameless.outcome == PingOutcome::dnsFailure || nameless.outcome == PingOutcome::timeout)
        << pingOutcomeName(nameless.outcome).toStdString();
    EXPECT_FALSE(nameless.rtt);
}

// The name is looked up once per session and again only after a probe that was not answered;
// the look-up's time is no part of the round trip, and a look-up that runs out of time is a
// name failure, not loss.
TEST(PingMonitorProbe, NameLookedUpOnceAndNeverTimed)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const int port = listener.serverPort();
    int lookups = 0;
    bool slowFailure = false;
    PingResolve resolve = [&](QString host, milliseconds limit) -> QCoro::Task<QList<QHostAddress>> {
        EXPECT_EQ(host, QStringLiteral("nas.lan"));
        EXPECT_EQ(limit, milliseconds(2000));
        ++lookups;
        co_await QCoro::sleepFor(milliseconds(300)); // a slow resolver
        if (slowFailure) throw Error::timeout(QStringLiteral("host lookup of 'nas.lan' timed out"));
        co_return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
    };
    auto cache = std::make_shared<PingAddressCache>();
    auto probe = [&](int toPort) { return runTask(cachedPingProbe(cache, resolve, QStringLiteral("nas.lan"), toPort, milliseconds(2000))); };
    for (int i = 0; i < 3; ++i) {
        const PingProbeResult r = probe(port);
        EXPECT_EQ(r.outcome, PingOutcome::connected);
        ASSERT_TRUE(r.rtt);
        EXPECT_LT(*r.rtt, 250.0); // the handshake alone, not the 300 ms look-up
    }
    EXPECT_EQ(lookups, 1);

    // A probe that fails forgets the address; the next looks the name up again.
    cache->address = QHostAddress(); // no connection can be made there
    EXPECT_FALSE(isAnswered(probe(port).outcome));
    EXPECT_EQ(probe(port).outcome, PingOutcome::connected);
    EXPECT_EQ(lookups, 2);

    cache->address.reset();
    slowFailure = true;
    const PingProbeResult late = probe(port);
    EXPECT_EQ(late.outcome, PingOutcome::dnsFailure);
    EXPECT_FALSE(late.rtt);
}

// A link-local address with its zone, as typed ("fe80::…%eth0"), reaches the interface it names.
TEST(PingMonitorProbe, LinkLocalWithZone)
{
    const QList<QHostAddress> zoned = runTask(resolvePingHost(QStringLiteral("[fe80::1%lo]"), milliseconds(2000)));
    ASSERT_EQ(zoned.size(), 1);
    EXPECT_EQ(zoned.first().scopeId(), QStringLiteral("lo"));
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            QHostAddress address = entry.ip();
            if (!address.isLinkLocal() || address.protocol() != QAbstractSocket::IPv6Protocol) continue;
            address.setScopeId(iface.name());
            QTcpServer listener;
            if (!listener.listen(address, 0)) continue;
            const QString typed = QStringLiteral("%1%%2").arg(QHostAddress(address.toIPv6Address()).toString(), iface.name());
            const PingProbeResult r = runTask(tcpPingProbe(typed, listener.serverPort(), milliseconds(2000)));
            EXPECT_EQ(r.outcome, PingOutcome::connected) << typed.toStdString() << " " << pingOutcomeName(r.outcome).toStdString();
            return;
        }
    }
    GTEST_SKIP() << "no interface with a link-local IPv6 address";
}

} // namespace
} // namespace norvalin::test
