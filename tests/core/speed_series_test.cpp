// How a test went: the rate series' steps, its bound and its bytes, the JSON form a result
// keeps and prints, and what the plots say to a screen reader.
#include "core/speed_plot.h"
#include "core/speed_series.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;

namespace {

// Megabits per second of n bytes over ms, scaled as the series scales them.
double rate(qint64 bytes, qint64 ms) { return double(bytes) * 8.0 / (double(ms) * 1000.0) * RateSeries::kOverheadFactor; }

} // namespace

TEST(SpeedSeries, EachPointIsTheRateSinceTheOneBefore)
{
    RateSeries series;
    series.start = 1000ms;
    series.add(1100ms, 125'000);  // 10 Mbit/s for 100 ms
    series.add(1100ms, 50'000);   // no time passed: carried into the next point
    series.add(1250ms, 200'000);  // 250,000 bytes over 150 ms
    series.add(1350ms, 0);        // a stall is a point at zero
    ASSERT_EQ(series.points.size(), 3);
    EXPECT_EQ(series.points[0], (RatePoint{1100ms, rate(125'000, 100)}));
    EXPECT_EQ(series.points[1].at, 1250ms);
    EXPECT_DOUBLE_EQ(series.points[1].mbps, rate(250'000, 150));
    EXPECT_EQ(series.points[2], (RatePoint{1350ms, 0.0}));
    EXPECT_EQ(series.bytes, 375'000);
    EXPECT_NEAR(series.integratedBytes(), 375'000, 1e-6);
    EXPECT_DOUBLE_EQ(series.peakMbps(), rate(250'000, 150));
}

TEST(SpeedSeries, ALongPhaseIsMergedInPairsAndKeepsItsBytes)
{
    RateSeries series;
    qint64 sent = 0;
    // Uneven steps and bytes, far past the bound.
    for (int i = 1; i <= 3 * int(RateSeries::kMaxPoints); ++i) {
        const qint64 bytes = 1000 + (i % 7) * 5000;
        sent += bytes;
        series.add(std::chrono::milliseconds(i * 100 + (i % 3)), bytes);
        ASSERT_LE(series.points.size(), RateSeries::kMaxPoints);
    }
    EXPECT_GT(series.points.size(), RateSeries::kMaxPoints / 4);
    EXPECT_EQ(series.bytes, sent);
    EXPECT_NEAR(series.integratedBytes(), double(sent), 1e-6 * double(sent));
    EXPECT_EQ(series.end(), std::chrono::milliseconds(3 * RateSeries::kMaxPoints * 100)); // the span is whole
}

TEST(SpeedSeries, JsonRoundTripAndMalformedForms)
{
    SpeedSeries series;
    series.download.start = 1200ms;
    series.download.measuredFrom = 2700ms;
    series.download.add(1300ms, 500'000);
    series.download.add(1400ms, 250'000);
    series.upload.start = 14'000ms;
    series.upload.add(14'100ms, 10'000);
    series.latency = {LatencySample{1500us, LoadPhase::idle, 300ms}, LatencySample{42'250us, LoadPhase::download, 1900ms},
                      LatencySample{8'000us, LoadPhase::upload, 14'050ms}};

    const auto json = speedSeriesToJson(series);
    EXPECT_EQ(json["download"]["start_ms"], 1200);
    EXPECT_EQ(json["download"]["measured_from_ms"], 2700);
    EXPECT_EQ(json["upload"]["measured_from_ms"], nullptr);
    EXPECT_EQ(json["latency"][1].dump(), R"([1900,"download",42.25])");

    const auto back = speedSeriesFromJson(nlohmann::json::parse(json.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->latency, series.latency);
    EXPECT_EQ(back->download.measuredFrom, series.download.measuredFrom);
    ASSERT_EQ(back->download.points.size(), 2);
    EXPECT_EQ(back->download.points[1].at, 1400ms);
    EXPECT_NEAR(back->download.points[1].mbps, series.download.points[1].mbps, 0.001);
    EXPECT_EQ(back->upload.bytes, 10'000);

    for (const char *bad : {R"([])", R"({"download":{},"upload":{},"latency":[]})",
                            R"({"download":{"start_ms":0,"points":[[1]]},"upload":{"start_ms":0,"points":[]},"latency":[]})",
                            R"({"download":{"start_ms":0,"points":[]},"upload":{"start_ms":0,"points":[]},"latency":[[1,"busy",2]]})",
                            R"({"download":{"start_ms":0,"points":[]},"upload":{"start_ms":0,"points":[]}})"}) {
        EXPECT_FALSE(speedSeriesFromJson(nlohmann::json::parse(bad))) << bad;
    }
}

TEST(SpeedPlot, AxisTopsAndSpokenText)
{
    const std::pair<double, double> tops[] = {{0, 1}, {-3, 1}, {0.7, 1}, {1, 1}, {1.2, 2}, {3, 5}, {7, 10}, {412, 500}, {940, 1000}};
    for (const auto &[max, top] : tops) EXPECT_DOUBLE_EQ(plotAxisTop(max), top) << max;

    SpeedSeries series;
    EXPECT_EQ(ratePlotDescription(series), QString());
    EXPECT_EQ(latencyPlotDescription(series), QString());
    series.download.add(100ms, 5'000'000); // 416 Mbit/s with the overhead
    EXPECT_EQ(ratePlotDescription(series), QStringLiteral("Download rose to 416 megabits per second"));
    series.upload.start = 200ms;
    series.upload.add(300ms, 1'000'000);
    EXPECT_EQ(ratePlotDescription(series),
              QStringLiteral("Download rose to 416 megabits per second, upload rose to 83 megabits per second"));

    series.latency = {LatencySample{12'000us, LoadPhase::idle, 10ms}};
    EXPECT_EQ(latencyPlotDescription(series), QStringLiteral("Latency 12 milliseconds"));
    series.latency.append(LatencySample{180'000us, LoadPhase::download, 150ms});
    series.latency.append(LatencySample{20'000us, LoadPhase::upload, 250ms});
    EXPECT_EQ(latencyPlotDescription(series), QStringLiteral("Latency rose from 12 to 180 milliseconds under load"));
}
