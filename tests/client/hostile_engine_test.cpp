// The LAN test engine against servers that answer with framing meant to hold a client
// forever or to fill its memory: header lines without end, a single chunk declared 10 GB
// long that then comes one byte at a time, and a body that drips one byte every 100 ms.
// Every run must end within the engine's own limits, and what the server pushed must
// stay bounded.
#include "client/lan_runner.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

constexpr auto kWindow = 700ms;
constexpr auto kGrace = 200ms;
constexpr auto kStall = 500ms;
constexpr int kPings = 3;

std::vector<TestProgress> runAgainst(FakeHttpServer &server)
{
    SpeedTestRunner runner(server.baseUrl(), 4, kWindow, kGrace, kPings, kStall);
    auto body = [&]() -> QCoro::Task<std::vector<TestProgress>> {
        std::vector<TestProgress> seen;
        auto sequence = runner.run();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) seen.push_back(*it);
        co_return seen;
    };
    std::vector<TestProgress> reports = runTask(body(), 30s);
    EXPECT_TRUE(waitUntil([&] { return !runner.hasActiveWork(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 10s));
    return reports;
}

qint64 bytesSent(const FakeHttpServer &server)
{
    qint64 total = 0;
    for (const MovedBytes &m : server.sendLog()) total += m.bytes;
    return total;
}

FakeReply endlessHeaders()
{
    FakeReply r;
    r.endlessHeaders = true;
    return r;
}

} // namespace

TEST(HostileServer, EveryRunEndsInTimeWithBoundedTraffic)
{
    struct Case {
        const char *name;
        QByteArray path; // answered with the hostile reply; the rest as the protocol says
        FakeReply reply;
        TestPhase endsIn;  // error's failed phase, or done
        QString error;     // the start of the error text
    };
    const Case cases[] = {
        {"endless headers on the probes", "/api/empty", endlessHeaders(), TestPhase::ping,
         QStringLiteral("HttpException: response headers too large")},
        {"endless headers on every download", "/api/garbage", endlessHeaders(), TestPhase::download,
         QStringLiteral("TimeoutException: stalled")},
        {"a 10 GB chunk trickling on the probes", "/api/empty", FakeReply::trickle(100, "2540BE400"),
         TestPhase::ping, QStringLiteral("TimeoutException")},
        {"a 10 GB chunk trickling on every download", "/api/garbage", FakeReply::trickle(100, "2540BE400"),
         TestPhase::done, {}},
        {"a 4 MiB body dripping on the probes", "/api/empty", FakeReply::trickle(100, {}, 4 << 20),
         TestPhase::ping, QStringLiteral("TimeoutException")},
        {"a 4 MiB body dripping on every download", "/api/garbage", FakeReply::trickle(100, {}, 4 << 20),
         TestPhase::done, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server([&c](const FakeRequest &r) {
            return r.method == "GET" && r.path == c.path ? c.reply : FakeHttpServer::protocolReply(r);
        });
        QElapsedTimer clock;
        clock.start();
        const std::vector<TestProgress> reports = runAgainst(server);
        const qint64 took = clock.elapsed();
        ASSERT_FALSE(reports.empty());
        const TestProgress &last = reports.back();
        if (c.endsIn == TestPhase::done) {
            // Bytes that do come are a rate, however small: the phase runs to its end.
            ASSERT_EQ(last.phase, TestPhase::done) << last.error.value_or(QString()).toStdString();
            EXPECT_LT(last.downloadMbps, 0.01);
            EXPECT_GT(last.uploadMbps, 0.0);
        } else {
            ASSERT_EQ(last.phase, TestPhase::error);
            EXPECT_EQ(last.failedPhase, c.endsIn);
            EXPECT_TRUE(last.error.value_or(QString()).startsWith(c.error)) << last.error.value_or(QString()).toStdString();
        }
        // Latency (a probe's limit is the stall time), then two phases of grace and window.
        EXPECT_LT(took, (kStall + 2 * (kGrace + kWindow) + 3s).count()) << "ms";
        // The client stops reading headers at a fixed size, so the server cannot push
        // more than that and the socket buffers per request.
        EXPECT_LT(bytesSent(server), 64LL << 20);
    }
}
