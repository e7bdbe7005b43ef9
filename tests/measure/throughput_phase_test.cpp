// The shared throughput phase against small local servers: its rates checked against the
// bytes the server moved over the measured window, the completion rules an engine picks,
// and the requests and reply hooks an engine supplies.
#include "measure/throughput_meter.h"
#include "measure/throughput_phase.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

struct PhaseOutcome {
    std::vector<PhaseSample> samples;
    std::optional<QString> failure;
    Clock::time_point lastSampleAt; // when the phase's last sample came in
};

PhaseOutcome runPhase(PhaseSettings settings, PhaseTraffic traffic, bool isDownload)
{
    auto run = std::make_shared<RunState>();
    auto body = [&]() -> QCoro::Task<PhaseOutcome> {
        PhaseOutcome out;
        try {
            auto phase = throughputPhase(settings, traffic, run, isDownload, 0.0);
            for (auto it = co_await phase.begin(); it != phase.end(); co_await ++it) {
                out.samples.push_back(*it);
                out.lastSampleAt = Clock::now();
            }
        } catch (...) {
            out.failure = describeException(std::current_exception());
        }
        co_return out;
    };
    PhaseOutcome out = runTask(body(), 60s);
    EXPECT_TRUE(waitUntil([&] { return run->activeTasks == 0; }, 10s));
    return out;
}

PhaseTraffic trafficTo(const FakeHttpServer &server, const char *downloadPath, const char *uploadPath)
{
    PhaseTraffic traffic;
    traffic.logLabel = QStringLiteral("PhaseTest");
    const QUrl down(server.baseUrl() + QLatin1String(downloadPath));
    const QUrl up(server.baseUrl() + QLatin1String(uploadPath));
    traffic.download = [down](double) { return PhaseRequest{down, {}}; };
    traffic.upload = [up] { return PhaseRequest{up, {}}; };
    return traffic;
}

// The rate the meter should give for what the server logged: the bytes from the first
// piece at or after the grace period (counted with it) until `end`, over the time from
// that piece to `end`, times the overhead factor.
double expectedMbps(const std::vector<MovedBytes> &log, std::chrono::milliseconds grace, Clock::time_point end)
{
    if (log.empty()) return -1.0;
    const Clock::time_point graceEnd = log.front().at + grace;
    std::optional<Clock::time_point> start;
    qint64 bytes = 0;
    for (const MovedBytes &m : log) {
        if (m.at < graceEnd || m.at > end) continue;
        if (!start) start = m.at;
        bytes += m.bytes;
    }
    if (!start) return -1.0;
    const double micros = double(std::chrono::duration_cast<std::chrono::microseconds>(end - *start).count());
    return double(bytes) * 8.0 / micros * ThroughputMeter::overheadFactor;
}

qint64 loggedBytes(const std::vector<MovedBytes> &log)
{
    qint64 sum = 0;
    for (const MovedBytes &m : log) sum += m.bytes;
    return sum;
}

constexpr auto kGrace = 600ms;
constexpr auto kWindow = 2500ms;
// The server logs when a write went into its socket, the meter when a read came out of the
// other end; on a busy machine the buffers between them hold several per cent of a window
// (an upload's socket buffers, 8.5 % of one once with eight test processes beside it).
// Bits for bytes or the ramp-up's bytes are far more than that (the overhead factor itself
// and the grace period are held exactly by the meter's own test).
constexpr double kTolerance = 0.10;

// Every case once with the HTTP client and once with the bulk transfers.
template <typename Case, size_t N>
std::vector<std::pair<Case, bool>> eachWay(const Case (&cases)[N])
{
    std::vector<std::pair<Case, bool>> both;
    for (const Case &c : cases) {
        both.emplace_back(c, false);
        both.emplace_back(c, true);
    }
    return both;
}

} // namespace

TEST(ThroughputPhase, DownloadRateIsWhatTheServerSentOverTheWindow)
{
    // Both ways of moving the bytes: the HTTP client, and the bulk transfers (here on a
    // chunked body).
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "http client");
        // Each stream starts with a 4 MiB burst, well inside the grace period, then gets
        // 64 KiB every 20 ms (about 105 Mbit/s over four streams).
        FakeHttpServer server([](const FakeRequest &) { return FakeReply::paced(1LL << 30, 4 << 20, 64 * 1024, 20); });
        const PhaseSettings settings{4, kWindow, kGrace, 2s};
        PhaseTraffic traffic = trafficTo(server, "/paced", "/unused");
        traffic.bulk = bulk;
        const PhaseOutcome out = runPhase(settings, traffic, true);
        ASSERT_FALSE(out.failure) << out.failure->toStdString();
        ASSERT_FALSE(out.samples.empty());
        EXPECT_EQ(out.samples.back().fraction, 1.0);
        EXPECT_EQ(server.requests("GET", "/paced"), 4); // one long request per stream

        const double expected = expectedMbps(server.sendLog(), kGrace, out.lastSampleAt);
        const double nominal = 4 * 64 * 1024 * 8.0 / 20'000.0 * ThroughputMeter::overheadFactor;
        // The pace held, roughly. Only a floor here: on a loaded machine the server's 20 ms
        // timer runs late and then catches up, and a burst write that blocked on a slow reader
        // is logged after the grace period, so the bytes logged over the window can run well
        // over the pace (1.28 times it once). The median step below holds the pace itself.
        EXPECT_GT(expected, 0.5 * nominal);
        EXPECT_NEAR(out.samples.back().mbps, expected, kTolerance * expected)
            << "nominal " << nominal << " Mbit/s";

        // The series steps at the tick from the phase's start, ramp included, and its points
        // hold every byte the phase read: no more than the server wrote.
        const RateSeries &series = out.samples.back().series;
        EXPECT_EQ(series.start, 0ms); // no origin given: the phase's own start
        ASSERT_TRUE(series.measuredFrom);
        EXPECT_GE(*series.measuredFrom, kGrace);
        EXPECT_GE(series.points.size(), qsizetype((kGrace + kWindow) / 100ms) - 5);
        EXPECT_LE(series.bytes, loggedBytes(server.sendLog()));
        EXPECT_GT(series.bytes, loggedBytes(server.sendLog()) * 9 / 10);
        EXPECT_NEAR(series.integratedBytes(), double(series.bytes), 1e-6 * double(series.bytes));
        // After the burst, the steps of the window run near the server's pace.
        std::vector<double> window;
        for (const RatePoint &p : series.points) {
            if (p.at > *series.measuredFrom + 200ms && p.at < kGrace + kWindow - 100ms) window.push_back(p.mbps);
        }
        ASSERT_GE(window.size(), 10u);
        std::sort(window.begin(), window.end());
        EXPECT_NEAR(window[window.size() / 2], nominal, 0.5 * nominal);
        // Every sample carries the series so far.
        EXPECT_LE(out.samples.front().series.points.size(), series.points.size());
    }
}

TEST(ThroughputPhase, UploadRateIsWhatTheServerReceivedOverTheWindow)
{
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "http client");
        FakeReply header = FakeReply::ok();
        header.headers.emplace_back("x-seen", "yes");
        FakeHttpServer server([header](const FakeRequest &) { return header; });
        PhaseTraffic traffic = trafficTo(server, "/unused", "/sink");
        traffic.bulk = bulk;
        qint64 handedOver = 0;
        int replies = 0;
        traffic.onUploadReply = [&](const UploadReply &reply) {
            ++replies;
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(findHeader(reply.headers, "x-seen"), "yes");
            handedOver += reply.bytesHandedOver;
        };
        const PhaseSettings settings{4, kWindow, kGrace, 2s};
        const PhaseOutcome out = runPhase(settings, traffic, false);
        ASSERT_FALSE(out.failure) << out.failure->toStdString();
        ASSERT_FALSE(out.samples.empty());

        // Each request's own count is what reached the server.
        EXPECT_EQ(replies, server.requests("POST", "/sink"));
        EXPECT_EQ(handedOver, server.bodyBytesReceived());
        EXPECT_EQ(loggedBytes(server.receiveLog()), server.bodyBytesReceived());

        const double expected = expectedMbps(server.receiveLog(), kGrace, out.lastSampleAt);
        EXPECT_GT(expected, 10.0);
        EXPECT_NEAR(out.samples.back().mbps, expected, kTolerance * expected);

        // The series holds exactly the bytes handed over, timed from the origin it was given.
        const RateSeries &series = out.samples.back().series;
        EXPECT_EQ(series.bytes, handedOver);
        EXPECT_NEAR(series.integratedBytes(), double(handedOver), 1e-6 * double(handedOver));
    }
}

TEST(ThroughputPhase, TheSeriesIsTimedFromTheGivenOrigin)
{
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::paced(1LL << 30, 0, 64 * 1024, 20); });
    PhaseSettings settings{2, 500ms, 100ms, 2s};
    settings.origin = Clock::now() - 5s; // a run that began five seconds ago
    const PhaseOutcome out = runPhase(settings, trafficTo(server, "/paced", "/unused"), true);
    ASSERT_FALSE(out.failure) << out.failure->toStdString();
    const RateSeries &series = out.samples.back().series;
    EXPECT_GE(series.start, 5s);
    EXPECT_LT(series.start, 6s);
    ASSERT_FALSE(series.isEmpty());
    EXPECT_GE(series.points.front().at - series.start, 80ms);  // the first tick
    EXPECT_LE(series.end() - series.start, 2s);
}

TEST(ThroughputPhase, CompletionRulesOfEachEngine)
{
    struct Rules {
        bool downloadFailsWithoutSuccess;
        bool failsWithoutData;
    };
    const Rules lan{false, false};
    const Rules internet{true, true};
    FakeReply busy = FakeReply::withStatus(409, "busy");
    busy.early = true;
    struct Case {
        const char *name;
        bool isDownload;
        FakeReply reply;
        Rules rules;
        std::optional<QString> failure; // absent: the phase ends with a rate of 0
    };
    const QString noData = QStringLiteral(
        "Exception: download failed: the server answered but sent no data (a captive portal or proxy may be "
        "intercepting this connection)");
    const QString upload409 = QStringLiteral("Exception: upload failed: Exception: upload returned HTTP 409");
    const Case cases[] = {
        {"every download refused, lan", true, FakeReply::withStatus(503), lan, std::nullopt},
        {"every download refused, internet", true, FakeReply::withStatus(503), internet,
         QStringLiteral("Exception: download failed: Exception: download returned HTTP 503")},
        {"downloads without a body, lan", true, FakeReply::ok(), lan, std::nullopt},
        {"downloads without a body, internet", true, FakeReply::ok(), internet, noData},
        {"every upload refused, lan", false, busy, lan, upload409},
        {"every upload refused, internet", false, busy, internet, upload409},
    };
    for (const auto &[c, bulk] : eachWay(cases)) {
        SCOPED_TRACE(std::string(c.name) + (bulk ? ", bulk" : ", http client"));
        FakeHttpServer server([&c](const FakeRequest &) { return c.reply; });
        PhaseTraffic traffic = trafficTo(server, "/down", "/up");
        traffic.bulk = bulk;
        traffic.downloadFailsWithoutSuccess = c.rules.downloadFailsWithoutSuccess;
        traffic.failsWithoutData = c.rules.failsWithoutData;
        // The stall limit is beyond the phase, so only the completion step decides. A second
        // leaves a loaded machine time for a few requests each way.
        const PhaseOutcome out = runPhase(PhaseSettings{2, 1s, 0ms, 5s}, traffic, c.isDownload);
        EXPECT_EQ(out.failure, c.failure);
        if (!c.failure) {
            ASSERT_FALSE(out.samples.empty());
            EXPECT_EQ(out.samples.back().fraction, 1.0);
            EXPECT_EQ(out.samples.back().mbps, 0.0);
        }
        EXPECT_GT(server.requests(c.isDownload ? "GET" : "POST", c.isDownload ? "/down" : "/up"), 2);
    }
}

TEST(ThroughputPhase, DownloadsAreBuiltFromTheRateAndTheirRepliesReachTheHook)
{
    FakeReply small = FakeReply::stream(256 * 1024);
    small.headers.emplace_back("server-timing", "cfl4;desc=\"rtt=1\"");
    FakeHttpServer server([small](const FakeRequest &) { return small; });
    PhaseTraffic traffic;
    std::vector<double> rates;
    traffic.download = [&](double mbps) {
        rates.push_back(mbps);
        return PhaseRequest{QUrl(server.baseUrl() + QStringLiteral("/down?n=%1").arg(rates.size())),
                            {{"cache-control", "no-cache, no-store"}}};
    };
    int hooked = 0;
    traffic.onDownloadReply = [&](const HttpHeaderList &headers) {
        ++hooked;
        EXPECT_EQ(findHeader(headers, "server-timing"), "cfl4;desc=\"rtt=1\"");
    };
    const PhaseOutcome out = runPhase(PhaseSettings{2, 600ms, 200ms, 2s}, traffic, true);
    ASSERT_FALSE(out.failure);
    ASSERT_GT(rates.size(), 4u);
    EXPECT_EQ(rates.front(), 0.0); // nothing counted yet
    EXPECT_GT(rates.back(), 0.0);
    EXPECT_EQ(hooked, server.requests("GET", "/down"));
    EXPECT_EQ(server.lastRequest().header("cache-control"), "no-cache, no-store");
    EXPECT_TRUE(server.lastRequest().query.startsWith("n="));
}

TEST(ThroughputPhase, AnUploadReplyIsReadOnlyAsFarAsASmallCap)
{
    // Each upload is answered with a quarter of a megabyte of body, then a byte a second: the
    // phase may not wait for the rest of a body it has no use for, nor keep it.
    FakeReply endless = FakeReply::paced(qint64(1) << 30, 256 * 1024, 1, 1000);
    FakeHttpServer server([endless](const FakeRequest &) { return endless; });
    PhaseTraffic traffic = trafficTo(server, "/unused", "/up");
    int replies = 0;
    traffic.onUploadReply = [&](const UploadReply &reply) {
        ++replies;
        EXPECT_EQ(reply.status, 200);
    };
    const auto settings = PhaseSettings{2, 300ms, 0ms, 4s};
    const auto started = Clock::now();
    const PhaseOutcome out = runPhase(settings, traffic, false);
    const auto took = Clock::now() - started;
    ASSERT_FALSE(out.failure) << out.failure->toStdString();
    EXPECT_EQ(replies, server.requests("POST", "/up"));
    EXPECT_GT(replies, 0);
    // Well before the stall limit on the body would have ended it.
    EXPECT_LT(took, 2500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}
