// Latency and throughput arithmetic, the upload queue's size, and the one-shot finalizing of
// an upload request.
#include "measure/metered_upload_request.h"
#include "measure/ping_stats.h"
#include "measure/throughput_meter.h"
#include "measure/throughput_phase.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;

TEST(PingStats, MinimumAndMeanSuccessiveDifference)
{
    struct Case {
        std::vector<double> samples;
        double ping;
        double jitter;
        std::optional<double> measured;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0, std::nullopt},
        {{3.5}, 3.5, 0.0, std::nullopt},
        {{5, 7, 4}, 4.0, 2.5, 2.5},
        {{1, 1, 1, 1}, 1.0, 0.0, 0.0},
        {{10, 2, 10}, 2.0, 8.0, 8.0}, // order matters: not the spread around the mean
    };
    for (const Case &c : cases) {
        PingStats stats{c.samples};
        EXPECT_DOUBLE_EQ(stats.pingMs(), c.ping);
        EXPECT_DOUBLE_EQ(stats.jitterMs(), c.jitter);
        EXPECT_EQ(stats.measuredJitterMs(), c.measured);
    }
}

TEST(ThroughputMeter, CountsOnlyAfterTheGracePeriod)
{
    ThroughputMeter meter(1500ms);
    const auto t0 = ThroughputMeter::Clock::now();
    meter.addBytesAt(1'000'000, t0);           // the first byte starts the grace period
    meter.addBytesAt(1'000'000, t0 + 1499ms);  // still inside it
    EXPECT_EQ(meter.countedBytes(), 0);
    EXPECT_DOUBLE_EQ(meter.mbpsAt(t0 + 1499ms), 0.0);

    const auto start = t0 + 1500ms;
    meter.addBytesAt(2'500'000, start);        // first call past it counts its own bytes
    EXPECT_EQ(meter.measureStart(), start);
    meter.addBytesAt(10'000'000, start + 4s);
    EXPECT_EQ(meter.countedBytes(), 12'500'000);
    // 12.5 MB over exactly 10 s after the grace period: 10 Mbps times 1.04.
    EXPECT_NEAR(meter.mbpsAt(start + 10s), 10.4, 1e-9);
    EXPECT_DOUBLE_EQ(meter.mbpsAt(start), 0.0); // no time elapsed yet
}

TEST(ThroughputMeter, ZeroGraceCountsTheFirstCall)
{
    ThroughputMeter meter(0ms);
    const auto t0 = ThroughputMeter::Clock::now();
    meter.addBytesAt(125'000, t0);
    EXPECT_EQ(meter.countedBytes(), 125'000);
    EXPECT_NEAR(meter.mbpsAt(t0 + 1s), 1.04, 1e-9);
}

TEST(MeteredUploadRequest, FinalizesOnceAndHandsTheBodyOver)
{
    auto trigger = std::make_shared<AbortTrigger>();
    int produced = 0;
    MeteredUploadRequest request(QUrl(QStringLiteral("http://127.0.0.1:1/api/empty")),
                                 [&]() -> std::optional<QByteArrayView> { ++produced; return std::nullopt; }, trigger);
    EXPECT_FALSE(request.isFinalized());
    HttpRequest http = request.finalize();
    EXPECT_TRUE(request.isFinalized());
    EXPECT_EQ(http.method, "POST");
    EXPECT_EQ(http.abortTrigger, trigger);
    ASSERT_TRUE(http.bodySource);
    EXPECT_FALSE(http.bodySource());
    EXPECT_EQ(produced, 1);
    try {
        request.finalize();
        FAIL() << "a second finalize must fail";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::State);
    }
}

TEST(UploadQueue, WhatWaitsAtTheDeadlineCrossesQuicklyAtEveryRate)
{
    // Each stream holds up to its share twice: in the upload buffer and unsent in the
    // socket. All of it must cross within 0.1 s at the expected rate, and no share may be
    // so small that every few packets wake the loop.
    for (const double mbps : {10.0, 50.0, 200.0, 1000.0, 10000.0, 100000.0}) {
        for (const int streams : {1, 4}) {
            SCOPED_TRACE(testing::Message() << mbps << " Mbit/s, " << streams << " streams");
            const qint64 share = uploadQueueBytes(mbps, streams);
            EXPECT_GE(share, 64 * 1024);
            EXPECT_LE(share, 4 * 1024 * 1024);
            if (mbps >= 50.0) {
                EXPECT_LE(2.0 * double(streams * share) * 8.0 / (mbps * 1e6), 0.1);
            }
        }
    }
    EXPECT_EQ(uploadQueueBytes(0.0, 4), 64 * 1024); // no download figure
}
