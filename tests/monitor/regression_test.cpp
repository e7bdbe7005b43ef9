// The regression rule on series of runs, the median, and the data-use arithmetic.
#include "monitor/regression.h"
#include "monitor_test_util.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace norvalin;
using namespace norvalin::test;

namespace {

constexpr std::nullopt_t failed = std::nullopt;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct SeriesCase {
    const char *name;
    std::vector<std::optional<double>> downloads;
    std::optional<int> lastAlertMinute; // the minute of the session's last alert
    int nowMinute;
    MonitorAssessment expected;
};

} // namespace

TEST(EvaluateMonitorSeries, TableOfSeries)
{
    const double x = 100; // a steady download
    const std::vector<SeriesCase> cases = {
        {"empty", {}, {}, 0, MonitorAssessment{}},
        {"seven steady runs: a baseline of all seven, one run to go",
         {90, 110, 100, 95, 105, 99, 101}, {}, 7,
         {.baselineMbps = 100, .baselineRuns = 7, .runsUntilReady = 1, .latestMbps = 101}},
        {"eleven runs: the baseline is the median of the newest ten",
         {10, 100, 100, 100, 100, 100, 200, 200, 200, 200, 200}, {}, 11,
         {.baselineMbps = 150, .baselineRuns = 10, .runsUntilReady = 0, .latestMbps = 200}},
        {"five at 100 then three at 60: an alert is due",
         {x, x, x, x, x, 60, 60, 60}, {}, 8,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 3, .runsUntilReady = 0, .shouldAlert = true,
          .belowSince = minute(5), .latestMbps = 60}},
        {"a fourth slow run after the alert at the third: the streak has had its alert",
         {x, x, x, x, x, 60, 60, 60, 60}, 7, 8 + 6 * 60 + 1,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 4, .runsUntilReady = 0, .belowSince = minute(5),
          .latestMbps = 60}},
        {"an alert for an earlier streak, six hours ago: due again",
         {x, x, x, x, x, 60, 60, 60}, 8 - 360, 8,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 3, .runsUntilReady = 0, .shouldAlert = true,
          .belowSince = minute(5), .latestMbps = 60}},
        {"an alert for an earlier streak, less than six hours ago: cooling down",
         {x, x, x, x, x, 60, 60, 60}, 4, 4 + 359,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 3, .runsUntilReady = 0, .belowSince = minute(5),
          .latestMbps = 60}},
        {"exactly 70 % is not below",
         {x, x, x, x, x, 70, 70, 70}, {}, 8,
         {.baselineMbps = 100, .baselineRuns = 8, .runsUntilReady = 0, .latestMbps = 70}},
        {"a failure ends the streak; failures at the end are counted",
         {x, x, x, x, x, 60, 60, failed, failed}, {}, 9,
         {.baselineMbps = 100, .baselineRuns = 7, .failedRuns = 2, .runsUntilReady = 0}},
        {"after a failure two slow runs are not yet a streak of three",
         {x, x, x, x, x, 60, failed, 60, 60}, {}, 9,
         {.baselineMbps = 100, .baselineRuns = 6, .runsBelow = 2, .runsUntilReady = 0, .belowSince = minute(7),
          .latestMbps = 60}},
        {"four measured then three slow: only the last two can be judged",
         {x, x, x, x, 60, 60, 60}, {}, 7,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 2, .runsUntilReady = 1, .belowSince = minute(5),
          .latestMbps = 60}},
        {"a fast newest run ends the streak",
         {x, x, x, x, x, 60, 60, 60, 150}, {}, 9,
         {.baselineMbps = 100, .baselineRuns = 9, .runsUntilReady = 0, .latestMbps = 150}},
        {"the search goes on past a k that fails: the newest run is slow only against the older baseline",
         {50, 50, x, x, x, 10, 60}, {}, 7,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 2, .runsUntilReady = 1, .belowSince = minute(5),
          .latestMbps = 60}},
        {"a download that is not a number counts as below",
         {x, x, x, x, x, notANumber, notANumber, notANumber}, {}, 8,
         {.baselineMbps = 100, .baselineRuns = 5, .runsBelow = 3, .runsUntilReady = 0, .shouldAlert = true,
          .belowSince = minute(5)}},
    };
    for (const SeriesCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QDateTime> lastAlert;
        if (c.lastAlertMinute) lastAlert = minute(*c.lastAlertMinute);
        MonitorAssessment got = evaluateMonitorSeries(lastAlert, minute(c.nowMinute), series(c.downloads));
        // NaN never equals itself: compare the latest value apart.
        if (got.latestMbps && std::isnan(*got.latestMbps)) got.latestMbps.reset();
        EXPECT_EQ(got.baselineMbps, c.expected.baselineMbps);
        EXPECT_EQ(got.baselineRuns, c.expected.baselineRuns);
        EXPECT_EQ(got.runsBelow, c.expected.runsBelow);
        EXPECT_EQ(got.failedRuns, c.expected.failedRuns);
        EXPECT_EQ(got.runsUntilReady, c.expected.runsUntilReady);
        EXPECT_EQ(got.shouldAlert, c.expected.shouldAlert);
        EXPECT_EQ(got.belowSince, c.expected.belowSince);
        EXPECT_EQ(got.latestMbps, c.expected.latestMbps);
    }
}

TEST(EvaluateMonitorSeries, CooldownEndsAtExactlySixHours)
{
    const QList<MonitorSample> s = series({100, 100, 100, 100, 100, 60, 60, 60});
    const QDateTime alertAt = minute(2); // before the streak began
    EXPECT_FALSE(evaluateMonitorSeries(alertAt, alertAt.addSecs(6 * 3600 - 1), s).shouldAlert);
    EXPECT_TRUE(evaluateMonitorSeries(alertAt, alertAt.addSecs(6 * 3600), s).shouldAlert);
}

TEST(MedianOf, OddEvenEmptyAndUnsorted)
{
    EXPECT_EQ(medianOf({}), std::nullopt);
    EXPECT_EQ(medianOf({7}), 7.0);
    EXPECT_EQ(medianOf({3, 1, 2}), 2.0);
    EXPECT_EQ(medianOf({4, 1, 3, 2}), 2.5);
}

TEST(MonitorAlert, DropPercent)
{
    const auto drop = [](double baseline, double latest) {
        return MonitorAlert{QDateTime(), MonitorTarget::internet(), baseline, latest, 3}.dropPercent();
    };
    EXPECT_DOUBLE_EQ(drop(100, 60), 40);
    EXPECT_EQ(drop(0, 60), 0);
    EXPECT_EQ(drop(100, std::numeric_limits<double>::infinity()), 0);
}

TEST(DataUse, RunAndDailyBytesAndTheirWords)
{
    const qint64 run = estimatedRunBytes(100, 20);
    EXPECT_EQ(run, 150'000'000);
    EXPECT_EQ(formatBytes(run), QStringLiteral("150 MB"));
    EXPECT_EQ(estimatedDailyBytes(run, std::chrono::hours(1)), 3'600'000'000);
    EXPECT_EQ(formatBytes(3'600'000'000), QStringLiteral("3.6 GB"));
    EXPECT_EQ(estimatedDailyBytes(run, std::chrono::hours(6)), 600'000'000);
    EXPECT_EQ(formatBytes(600'000'000), QStringLiteral("600 MB"));
    EXPECT_EQ(formatBytes(999'999'999), QStringLiteral("1000 MB"));
    EXPECT_EQ(formatBytes(1'000'000'000), QStringLiteral("1.0 GB"));

    EXPECT_EQ(estimatedRunBytes(0, 0), 0);
    EXPECT_EQ(estimatedRunBytes(-5, 1), 0);
    EXPECT_EQ(estimatedRunBytes(notANumber, 1), 0);
    EXPECT_EQ(estimatedRunBytes(std::numeric_limits<double>::infinity(), 1), 0);
    EXPECT_EQ(estimatedDailyBytes(run, std::chrono::milliseconds(0)), 0);
}
