// The internet engine against a fake of the service's paths on loopback, with short
// phases: the record sequence of a whole run, the service's figures, and each way a run
// fails or is cancelled.
#include "core/settings_service.h"
#include "internet/internet_consent.h"
#include "internet/internet_runner.h"
#include "support/async.h"
#include "support/fake_http_server.h"
#include "support/memory_preferences.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kTiming = R"(cfL4;desc="?proto=TCP&rtt=12345&min_rtt=10000&sent=20&lost=1&retrans=2")";

// The service's three paths; `tweak` may change the reply of any request.
FakeHttpServer::Handler serviceHandler(std::function<void(const FakeRequest &, FakeReply &)> tweak = {})
{
    return [tweak](const FakeRequest &request) {
        FakeReply reply;
        if (request.path == "/__down") {
            const qint64 bytes = request.query.startsWith("bytes=") ? request.query.mid(6).toLongLong() : 0;
            reply = FakeReply::stream(bytes);
            reply.headers.emplace_back("server-timing", kTiming);
        } else if (request.path == "/__up") {
            reply.headers.emplace_back("server-timing", kTiming);
            reply.headers.emplace_back("cf-meta-upload-bytes", "1048576");
        } else {
            reply = FakeReply::withStatus(404);
        }
        if (tweak) {
            tweak(request, reply);
        }
        return reply;
    };
}

struct Fixture {
    FakeHttpServer server;
    explicit Fixture(FakeHttpServer::Handler handler) : server(std::move(handler)) {}

    InternetRunnerSettings settings() const
    {
        InternetRunnerSettings s;
        s.service.baseUrl = server.baseUrl();
        s.streams = 2;
        s.downloadWindow = 700ms;
        s.uploadWindow = 700ms;
        s.grace = 200ms;
        s.pingCount = 5;
        s.pingPhaseLimit = 1500ms;
        s.sampleInterval = 30ms;
        s.stallTimeout = 800ms;
        return s;
    }
};

// The consent token, from settings that hold the agreement.
const InternetTestConsent &token()
{
    static SettingsService settings(std::make_unique<MemoryPreferences>());
    if (!settings.internetTestDisclosureAccepted()) {
        runTask(settings.acceptInternetTestDisclosure());
    }
    return *InternetTestConsent::granted(settings);
}

// Every record of one run; cancelAt, when given, cancels once a record of that phase came.
QCoro::Task<QList<InternetTestProgress>> collect(InternetSpeedTestRunner *runner,
                                                std::optional<InternetPhase> cancelAt = std::nullopt)
{
    QList<InternetTestProgress> records;
    auto sequence = runner->run();
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
        records.append(*it);
        if (cancelAt && records.last().phase == *cancelAt) {
            runner->cancel();
        }
    }
    co_return records;
}

// Lets the workers of stopped phases close before the fake server goes.
void drain(const InternetSpeedTestRunner &runner) { ASSERT_TRUE(waitUntil([&] { return !runner.hasActiveWork(); })); }

TEST(InternetRunner, AWholeRunReportsPhasesInOrderAndEndsWithTheResult)
{
    Fixture f(serviceHandler());
    InternetSpeedTestRunner runner(token(), f.settings());
    const QList<InternetTestProgress> records = runTask(collect(&runner));
    drain(runner);

    ASSERT_FALSE(records.isEmpty());
    const InternetTestProgress &done = records.last();
    ASSERT_EQ(done.phase, InternetPhase::done) << done.error.value_or(QString()).toStdString();
    double lastFraction = 0;
    for (const auto &r : records) {
        EXPECT_GE(r.fraction, lastFraction - 1e-9) << speedPhaseName(r.phase).toStdString();
        lastFraction = r.fraction;
        if (r.phase == InternetPhase::ping) {
            EXPECT_LE(r.fraction, 0.1);
        } else if (r.phase == InternetPhase::download) {
            EXPECT_TRUE(r.fraction >= 0.1 && r.fraction <= 0.55);
        } else if (r.phase == InternetPhase::upload) {
            EXPECT_TRUE(r.fraction >= 0.55 && r.fraction <= 1.0);
        }
    }
    EXPECT_EQ(done.fraction, 1.0);
    ASSERT_TRUE(done.result);
    const InternetTestResult &result = *done.result;
    EXPECT_GT(result.downloadMbps, 0);
    EXPECT_GT(result.uploadMbps, 0);
    EXPECT_GT(result.pingMs, 0);
    EXPECT_TRUE(result.jitterMs);
    const auto &lul = result.latencyUnderLoad;
    EXPECT_TRUE(lul.idle && lul.download && lul.upload && lul.grade) << lul.toString().toStdString();
    const CfL4Info expected{10.0, 12.345, 20, 1, 2};
    EXPECT_EQ(result.cfL4Download, expected);
    EXPECT_EQ(result.cfL4Upload, expected);
    ASSERT_TRUE(result.uploadAccountingRatio);
    EXPECT_GT(*result.uploadAccountingRatio, 0);
    EXPECT_GT(result.elapsed, 1400ms);
    // The latency probes are one-byte downloads with the no-cache headers.
    EXPECT_GT(f.server.requests("GET", "/__down"), 5);
    EXPECT_GT(f.server.requests("POST", "/__up"), 0);
}

TEST(InternetRunner, EachFailureEndsWithItsPhaseAndText)
{
    const struct {
        const char *name;
        std::function<void(const FakeRequest &, FakeReply &)> tweak;
        InternetPhase failedPhase;
        QString error;
    } cases[] = {
        {"first probe refused",
         [](const FakeRequest &, FakeReply &r) { r = FakeReply::withStatus(503); },
         InternetPhase::ping, QStringLiteral("Exception: latency probe returned HTTP 503")},
        {"every download refused",
         [](const FakeRequest &q, FakeReply &r) { if (q.path == "/__down" && q.query != "bytes=1") r = FakeReply::withStatus(503); },
         InternetPhase::download,
         QStringLiteral("Exception: download failed: Exception: download returned HTTP 503")},
        {"download stalls",
         [](const FakeRequest &q, FakeReply &r) { if (q.path == "/__down" && q.query != "bytes=1") r.stallBody = true; },
         InternetPhase::download, QStringLiteral("TimeoutException: stalled")},
        {"every upload refused",
         [](const FakeRequest &q, FakeReply &r) { if (q.path == "/__up") { r = FakeReply::withStatus(403); r.early = true; } },
         InternetPhase::upload,
         QStringLiteral("Exception: upload failed: Exception: upload returned HTTP 403")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(serviceHandler(c.tweak));
        InternetSpeedTestRunner runner(token(), f.settings());
        const QList<InternetTestProgress> records = runTask(collect(&runner));
        drain(runner);
        ASSERT_FALSE(records.isEmpty());
        const InternetTestProgress &last = records.last();
        ASSERT_EQ(last.phase, InternetPhase::error);
        EXPECT_EQ(last.failedPhase, c.failedPhase);
        EXPECT_EQ(last.error, c.error);
        EXPECT_FALSE(last.result);
        if (c.failedPhase == InternetPhase::ping) {
            EXPECT_EQ(f.server.requests("GET", "/__down"), 1); // nothing after the first probe
        }
        if (c.failedPhase == InternetPhase::upload) {
            EXPECT_GT(last.downloadMbps, 0); // the download reached stays in the record
        }
    }
}

TEST(InternetRunner, ProbesThatStopAnsweringGiveNoLatencySamples)
{
    bool first = true;
    Fixture f(serviceHandler([&first](const FakeRequest &, FakeReply &r) {
        r.silent = !first;
        first = false;
    }));
    auto settings = f.settings();
    settings.pingPhaseLimit = 500ms;
    settings.stallTimeout = 400ms;
    InternetSpeedTestRunner runner(token(), settings);
    const QList<InternetTestProgress> records = runTask(collect(&runner));
    drain(runner);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.last().failedPhase, InternetPhase::ping);
    EXPECT_EQ(records.last().error, QStringLiteral("Exception: no latency samples: the network answered the first "
                                                   "probe and then stopped responding"));
}

TEST(InternetRunner, UploadRepliesWithoutTheByteCountLeaveNoRatioAndCancelEndsQuietly)
{
    {
        Fixture f(serviceHandler([](const FakeRequest &q, FakeReply &r) {
            if (q.path == "/__up") r.headers.clear();
        }));
        InternetSpeedTestRunner runner(token(), f.settings());
        const QList<InternetTestProgress> records = runTask(collect(&runner));
        drain(runner);
        ASSERT_EQ(records.last().phase, InternetPhase::done);
        EXPECT_FALSE(records.last().result->uploadAccountingRatio);
        EXPECT_FALSE(records.last().result->cfL4Upload);
    }
    {
        Fixture f(serviceHandler());
        InternetSpeedTestRunner runner(token(), f.settings());
        const QList<InternetTestProgress> records = runTask(collect(&runner, InternetPhase::download));
        drain(runner);
        ASSERT_FALSE(records.isEmpty());
        EXPECT_NE(records.last().phase, InternetPhase::done);
        EXPECT_NE(records.last().phase, InternetPhase::error);
        EXPECT_EQ(f.server.requests("POST", "/__up"), 0);
    }
}

} // namespace
