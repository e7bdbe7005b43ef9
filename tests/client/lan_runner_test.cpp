// The LAN test engine against small local servers, well-behaved and not: the order and
// fractions of its reports, the error texts, cancellation in each phase, and a listener
// that stops listening.
#include "client/lan_runner.h"
#include "core/friendly_errors.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// Short windows so that a whole run takes about two seconds.
constexpr auto kWindow = 700ms;
constexpr auto kGrace = 200ms;
constexpr int kPings = 3;
constexpr auto kStall = 500ms;

SpeedTestRunner shortRunner(const FakeHttpServer &server, int pings = kPings)
{
    return SpeedTestRunner(server.baseUrl(), 4, kWindow, kGrace, pings, kStall);
}

// Listens to a run to its end. onReport sees each report; returning false stops listening.
std::vector<TestProgress> listen(SpeedTestRunner &runner, std::function<bool(const TestProgress &)> onReport = {})
{
    auto body = [&]() -> QCoro::Task<std::vector<TestProgress>> {
        std::vector<TestProgress> seen;
        auto sequence = runner.run();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            seen.push_back(*it);
            if (onReport && !onReport(*it)) {
                break;
            }
        }
        co_return seen;
    };
    return runTask(body(), 60s);
}

std::vector<TestProgress> ofPhase(const std::vector<TestProgress> &reports, TestPhase phase)
{
    std::vector<TestProgress> out;
    for (const auto &r : reports) {
        if (r.phase == phase) out.push_back(r);
    }
    return out;
}

// Workers of a stopped phase close their requests on the next turns of the loop.
void expectWoundDown(const SpeedTestRunner &runner, const FakeHttpServer &server)
{
    EXPECT_TRUE(waitUntil([&] { return !runner.hasActiveWork(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 10s));
}

FakeReply protocolExcept(const FakeRequest &r, const QByteArray &method, const QByteArray &path, FakeReply reply)
{
    return r.method == method && r.path == path ? reply : FakeHttpServer::protocolReply(r);
}

} // namespace

TEST(SpeedTestRunner, RunsLatencyDownloadUploadInOrderWithTheirFractions)
{
    FakeHttpServer server;
    SpeedTestRunner runner = shortRunner(server);
    const auto reports = listen(runner);
    ASSERT_FALSE(reports.empty());

    const auto pings = ofPhase(reports, TestPhase::ping);
    ASSERT_EQ(pings.size(), size_t(kPings));
    for (int i = 0; i < kPings; ++i) {
        EXPECT_DOUBLE_EQ(pings[i].fraction, 0.1 * (i + 1) / kPings);
        EXPECT_GT(pings[i].pingMs, 0.0);
        EXPECT_EQ(pings[i].downloadMbps, 0.0);
    }
    // One warm-up probe, then the idle ones; the probes under load come on top.
    EXPECT_GE(server.requests("GET", "/api/empty"), kPings + 1);

    const auto downloads = ofPhase(reports, TestPhase::download);
    const auto uploads = ofPhase(reports, TestPhase::upload);
    ASSERT_GE(downloads.size(), 3u);
    ASSERT_GE(uploads.size(), 3u);
    double previous = 0.1;
    for (const auto &r : downloads) {
        EXPECT_GE(r.fraction, previous);
        EXPECT_LE(r.fraction, 0.55);
        previous = r.fraction;
    }
    EXPECT_DOUBLE_EQ(downloads.back().fraction, 0.55);
    for (const auto &r : uploads) {
        EXPECT_GE(r.fraction, previous);
        EXPECT_DOUBLE_EQ(r.downloadMbps, downloads.back().downloadMbps);
        previous = r.fraction;
    }
    EXPECT_DOUBLE_EQ(uploads.back().fraction, 1.0);

    const TestProgress &done = reports.back();
    EXPECT_EQ(done.phase, TestPhase::done);
    EXPECT_EQ(done.fraction, 1.0);
    EXPECT_GT(done.downloadMbps, 0.0);
    EXPECT_GT(done.uploadMbps, 0.0);
    EXPECT_DOUBLE_EQ(done.downloadMbps, downloads.back().downloadMbps);
    EXPECT_DOUBLE_EQ(done.uploadMbps, uploads.back().uploadMbps);
    EXPECT_DOUBLE_EQ(done.pingMs, pings.back().pingMs);
    EXPECT_FALSE(done.error);
    EXPECT_GT(server.bodyBytesReceived(), 0);
    // One connection for the probes, idle and under load, then one per worker in each phase.
    EXPECT_EQ(server.connections(), 1 + 4 + 4);
    expectWoundDown(runner, server);

    // The series: each phase's rate and every probe, in the order they came.
    ASSERT_FALSE(done.series.download.isEmpty());
    ASSERT_FALSE(done.series.upload.isEmpty());
    EXPECT_LE(done.series.download.end(), done.series.upload.start);
    const auto &latency = done.series.latency;
    int idle = 0;
    for (qsizetype i = 0; i < latency.size(); ++i) {
        if (latency[i].phase == LoadPhase::idle) ++idle;
        if (i > 0) {
            EXPECT_GE(latency[i].at, latency[i - 1].at);
        }
    }
    EXPECT_EQ(idle, kPings);
    EXPECT_GE(server.requests("GET", "/api/empty") - 1 - kPings, latency.size() - idle);
    ASSERT_TRUE(done.latencyUnderLoad);
    EXPECT_TRUE(done.latencyUnderLoad->idle);
    EXPECT_EQ(downloads.back().series.download, done.series.download); // the live reports carry it as it grows
}

TEST(SpeedTestRunner, ProbesUnderLoadGiveTheLanItsOwnLatencyUnderLoad)
{
    // Once downloads have begun and until uploads do, a latency probe's reply waits 80 ms.
    bool downloading = false;
    FakeHttpServer server([&downloading](const FakeRequest &r) {
        if (r.path == "/api/garbage") downloading = true;
        if (r.method == "POST") downloading = false;
        if (r.method == "GET" && r.path == "/api/empty" && downloading) return FakeReply::paced(1, 0, 1, 80);
        return FakeHttpServer::protocolReply(r);
    });
    SpeedTestRunner runner(server.baseUrl(), 2, 1200ms, 200ms, kPings, 2s);
    const auto reports = listen(runner);
    ASSERT_EQ(reports.back().phase, TestPhase::done);
    const TestProgress &done = reports.back();
    ASSERT_TRUE(done.latencyUnderLoad);
    const LatencyUnderLoadSummary &lul = *done.latencyUnderLoad;
    ASSERT_TRUE(lul.idle && lul.download && lul.upload && lul.bloat && lul.grade);
    // (The upload's probes wait on this test's one event loop, which the uploads keep busy:
    // their figure is not checked.)
    EXPECT_LT(*lul.idle, 40.0);
    EXPECT_GE(*lul.download, 80.0);
    EXPECT_EQ(lul.loadedPhase, *lul.upload > *lul.download ? LoadPhase::upload : LoadPhase::download);
    EXPECT_DOUBLE_EQ(*lul.bloat, *lul.loaded() - *lul.idle);
    EXPECT_EQ(*lul.grade, gradeForBloat(*lul.bloat));
    EXPECT_EQ(lul, LatencyUnderLoad::summarize(done.series.latency)); // the summary is of the series kept
    expectWoundDown(runner, server);
}

TEST(SpeedTestRunner, LoadedProbesSwitchedOffLeaveTheLoadPhasesUnprobed)
{
    // The switch is read when the runner is made; the one made after it is unset probes again.
    int loadedProbes = 0;
    bool loading = false;
    FakeHttpServer server([&](const FakeRequest &r) {
        if (r.path == "/api/garbage" || r.method == "POST") loading = true;
        if (r.method == "GET" && r.path == "/api/empty" && loading) ++loadedProbes;
        return FakeHttpServer::protocolReply(r);
    });
    qputenv("NORVALIN_LOADED_PROBES", "0");
    SpeedTestRunner quiet = shortRunner(server);
    qunsetenv("NORVALIN_LOADED_PROBES");
    const auto reports = listen(quiet);
    ASSERT_EQ(reports.back().phase, TestPhase::done);
    const TestProgress &done = reports.back();
    EXPECT_GT(done.downloadMbps, 0.0);
    EXPECT_GT(done.uploadMbps, 0.0);
    EXPECT_EQ(loadedProbes, 0);
    for (const LatencySample &s : done.series.latency) EXPECT_EQ(s.phase, LoadPhase::idle);
    ASSERT_TRUE(done.latencyUnderLoad);
    EXPECT_TRUE(done.latencyUnderLoad->idle);
    EXPECT_FALSE(done.latencyUnderLoad->download || done.latencyUnderLoad->upload || done.latencyUnderLoad->grade);
    expectWoundDown(quiet, server);

    loading = false;
    SpeedTestRunner probing = shortRunner(server);
    ASSERT_EQ(listen(probing).back().phase, TestPhase::done);
    EXPECT_GT(loadedProbes, 0);
    expectWoundDown(probing, server);
}

TEST(SpeedTestRunner, ZeroPingCountSendsOneProbeAndReportsNoLatency)
{
    FakeHttpServer server;
    SpeedTestRunner runner(server.baseUrl(), 2, 0ms, 0ms, 0, kStall);
    const auto reports = listen(runner);
    EXPECT_EQ(server.requests("GET", "/api/empty"), 1);
    EXPECT_TRUE(ofPhase(reports, TestPhase::ping).empty());
    ASSERT_EQ(reports.back().phase, TestPhase::done);
    EXPECT_EQ(reports.back().pingMs, 0.0);
    EXPECT_EQ(reports.back().jitterMs, 0.0);
    // With no window at all each phase ends at once, at its full fraction, with rate 0.
    EXPECT_EQ(reports.back().downloadMbps, 0.0);
    EXPECT_DOUBLE_EQ(ofPhase(reports, TestPhase::download).back().fraction, 0.55);
    expectWoundDown(runner, server);
}

TEST(SpeedTestRunner, FailuresEndTheRunWithOneErrorReport)
{
    struct Case {
        const char *name;
        FakeHttpServer::Handler handler;
        QString error;
        TestPhase failedPhase;
        QString sentence; // the failure worded by its codes, as the screens show it
    };
    FakeReply stalled;
    stalled.stallBody = true;
    FakeReply busy = FakeReply::withStatus(409, R"({"error":"busy"})");
    busy.early = true;
    const Case cases[] = {
        {"probes answered 503",
         [](const FakeRequest &r) { return protocolExcept(r, "GET", "/api/empty", FakeReply::withStatus(503)); },
         QStringLiteral("Exception: ping returned HTTP 503"), TestPhase::ping,
         QStringLiteral("Exception: ping returned HTTP 503")},
        {"download data never comes",
         [stalled](const FakeRequest &r) { return protocolExcept(r, "GET", "/api/garbage", stalled); },
         QStringLiteral("TimeoutException: stalled"), TestPhase::download,
         QStringLiteral("The other device stopped responding. It may have left the network, gone to sleep, or had "
                        "Norvalin closed. Try again once it is back.")},
        {"every upload answered busy",
         [busy](const FakeRequest &r) { return protocolExcept(r, "POST", "/api/empty", busy); },
         QStringLiteral("Exception: upload failed: Exception: upload returned HTTP 409"), TestPhase::upload,
         QStringLiteral("The other device is busy running a speed test with someone else. Wait until that test has "
                        "finished, then try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server(c.handler);
        SpeedTestRunner runner = shortRunner(server);
        QElapsedTimer clock;
        double lastDownload = 0.0;
        qint64 downloadStartedAt = -1;
        clock.start();
        const auto reports = listen(runner, [&](const TestProgress &r) {
            if (r.phase == TestPhase::ping && r.fraction >= 0.1) downloadStartedAt = clock.elapsed();
            if (r.phase == TestPhase::download) lastDownload = r.downloadMbps;
            return true;
        });
        ASSERT_FALSE(reports.empty());
        const TestProgress &last = reports.back();
        ASSERT_EQ(last.phase, TestPhase::error);
        EXPECT_EQ(last.error, c.error);
        EXPECT_EQ(friendlyErrorMessage(last.failure), c.sentence);
        EXPECT_EQ(last.failedPhase, c.failedPhase);
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](auto &r) { return r.phase == TestPhase::error; }), 1);
        if (c.failedPhase == TestPhase::ping) {
            EXPECT_EQ(reports.size(), 1u);
            EXPECT_EQ(last.fraction, 0.0);
        }
        if (c.failedPhase == TestPhase::download) {
            // The stall check fires once the stall time has passed without a byte.
            const qint64 after = clock.elapsed() - downloadStartedAt;
            EXPECT_GE(after, 500);
            EXPECT_LT(after, 1500);
        }
        if (c.failedPhase == TestPhase::upload) {
            EXPECT_GT(last.downloadMbps, 0.0);
            EXPECT_DOUBLE_EQ(last.downloadMbps, lastDownload); // the download result is kept
        }
        expectWoundDown(runner, server);
    }
}

TEST(SpeedTestRunner, DownloadGoesOnWithNewRequestsAfterADroppedConnection)
{
    int garbageRequests = 0;
    FakeHttpServer server([&](const FakeRequest &r) {
        FakeReply reply = FakeHttpServer::protocolReply(r);
        if (r.path == "/api/garbage" && ++garbageRequests <= 3) {
            reply.dropAfter = 512 * 1024; // the first three connections break mid-body
        }
        return reply;
    });
    SpeedTestRunner runner = shortRunner(server);
    const auto reports = listen(runner);
    ASSERT_EQ(reports.back().phase, TestPhase::done);
    EXPECT_GT(reports.back().downloadMbps, 0.0);
    EXPECT_GT(garbageRequests, 4 + 3);
    expectWoundDown(runner, server);
}

TEST(SpeedTestRunner, UploadsThatSentTheirBodyToTheDeadlineCountEvenWithoutReplies)
{
    // The sink takes the whole body but never answers: every upload request fails (its
    // safety timer aborts it), yet the bodies kept sending, so the rate stands.
    FakeReply mute;
    mute.silent = true;
    FakeHttpServer server([mute](const FakeRequest &r) { return protocolExcept(r, "POST", "/api/empty", mute); });
    SpeedTestRunner runner = shortRunner(server);
    const auto reports = listen(runner);
    ASSERT_EQ(reports.back().phase, TestPhase::done);
    EXPECT_GT(reports.back().uploadMbps, 0.0);
    expectWoundDown(runner, server);
}

TEST(SpeedTestRunner, CancelInEachPhaseEndsTheSequenceWithoutDone)
{
    for (TestPhase phase : {TestPhase::ping, TestPhase::download, TestPhase::upload}) {
        SCOPED_TRACE(speedPhaseName(phase).toStdString());
        FakeHttpServer server;
        SpeedTestRunner runner = shortRunner(server);
        std::optional<size_t> cancelledAt;
        std::vector<TestProgress> seen;
        const auto reports = listen(runner, [&](const TestProgress &r) {
            seen.push_back(r);
            if (!cancelledAt && r.phase == phase) {
                runner.cancel();
                cancelledAt = seen.size();
            }
            return true;
        });
        ASSERT_TRUE(cancelledAt);
        const size_t after = reports.size() - *cancelledAt;
        if (phase == TestPhase::ping) {
            EXPECT_EQ(after, 0u);
        } else {
            // At most the phase's own last report, at its full fraction.
            EXPECT_LE(after, 1u);
            if (after == 1) {
                EXPECT_EQ(reports.back().phase, phase);
                EXPECT_DOUBLE_EQ(reports.back().fraction, phase == TestPhase::download ? 0.55 : 1.0);
            }
        }
        for (const auto &r : reports) {
            EXPECT_NE(r.phase, TestPhase::done);
            EXPECT_NE(r.phase, TestPhase::error);
        }
        expectWoundDown(runner, server);
    }
}

TEST(SpeedTestRunner, ACancelBeforeTheRunStartsIsForgotten)
{
    FakeHttpServer server;
    SpeedTestRunner runner(server.baseUrl(), 2, 100ms, 0ms, 1, kStall);
    runner.cancel();
    const auto reports = listen(runner);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().phase, TestPhase::done);
    expectWoundDown(runner, server);
}

TEST(SpeedTestRunner, AListenerThatStopsListeningStopsThePhase)
{
    FakeHttpServer server;
    SpeedTestRunner runner(server.baseUrl(), 4, 30s, 0ms, 1, 5s);
    QElapsedTimer clock;
    clock.start();
    const auto reports = listen(runner, [](const TestProgress &r) { return r.phase != TestPhase::download; });
    EXPECT_EQ(reports.back().phase, TestPhase::download);
    // The workers end long before the 30 s window would have.
    expectWoundDown(runner, server);
    EXPECT_LT(clock.elapsed(), 10000);
    const int requestsAtStop = server.requests("GET", "/api/garbage");
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(server.requests("GET", "/api/garbage"), requestsAtStop);
}

// The server's load comes on its replies; most replies of a phase over 90 % make the peer
// the limit, and a server that never says (an older one) changes nothing.
TEST(SpeedTestRunner, ThePeerIsTheLimitWhenMostRepliesOfAPhaseSaySo)
{
    struct Case {
        const char *name;
        QByteArray downloadLoad; // empty: no header
        QByteArray uploadLoad;
        bool peer;
    };
    const Case cases[] = {
        {"an older server", {}, {}, false},
        {"busy on every reply", "0.97", "0.97", true},
        {"busy in the upload only", "0.20", "0.95", true},
        {"never above 90 %", "0.90", "0.40", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server([&](const FakeRequest &r) {
            FakeReply reply = FakeHttpServer::protocolReply(r);
            const QByteArray &load = r.path == "/api/garbage" ? c.downloadLoad : c.uploadLoad;
            const bool throughput = r.path == "/api/garbage" || r.method == "POST";
            if (throughput && !load.isEmpty()) reply.headers.emplace_back("x-norvalin-server-cpu", load);
            return reply;
        });
        SpeedTestRunner runner = shortRunner(server);
        const auto reports = listen(runner);
        ASSERT_EQ(reports.back().phase, TestPhase::done);
        EXPECT_EQ(reports.back().processorLimits.peer, c.peer);
        expectWoundDown(runner, server);
    }
}
