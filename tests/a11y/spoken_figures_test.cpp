// What the drawn figures say to a screen reader.
#include "core/spoken_figures.h"
#include "history/internet_chart.h"
#include "tools/ping/probe_strip.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvalin;

TEST(SpokenFigures, Quantities)
{
    struct Case {
        double value;
        const char *unit;
        const char *text;
    };
    const Case cases[] = {
        {412.3, "Mbps", "412 megabits per second"},
        {2.5, "Mbps", "2.5 megabits per second"},
        {1.0, "Mbps", "1 megabit per second"},
        {0.456, "ms", "0.46 milliseconds"},
        {12.0, "ms", "12 milliseconds"},
        {1.04, "ms", "1 millisecond"},
        {0.0, "ms", "0 milliseconds"},
        {-0.001, "ms", "0 milliseconds"},
        {7, "%", "7 %"},
        {7, "", "7"},
        {std::nan(""), "ms", ""},
        {INFINITY, "Mbps", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(spokenQuantity(c.value, QString::fromUtf8(c.unit)).toStdString(), c.text) << c.value;
    }
}

TEST(SpokenFigures, Trends)
{
    const double nan = std::nan("");
    struct Case {
        const char *label;
        QList<double> values;
        const char *text;
    };
    const Case cases[] = {
        {"Latency", {12, 30, 180}, "Latency rose from 12 to 180 milliseconds"},
        {"Latency", {180, 12}, "Latency fell from 180 to 12 milliseconds"},
        // The ends as they would be read, not as stored: 12.2 and 12.4 both read "12".
        {"Latency", {12.2, 90, 12.4}, "Latency stayed at 12 milliseconds"},
        // Gaps are left out, so the ends are the first and last real values.
        {"Latency", {nan, 20, nan, 40, nan}, "Latency rose from 20 to 40 milliseconds"},
        {"Latency", {nan, 15}, "Latency 15 milliseconds"},
        {"Latency", {}, "Latency: no results yet"},
        {"", {nan}, "No results yet"},
        {"", {3, 9}, "Rose from 3 to 9 milliseconds"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(spokenTrend(QString::fromUtf8(c.label), c.values, QStringLiteral("ms")).toStdString(), c.text);
    }
}

TEST(SpokenFigures, ProbeStripGivesTheTallyAndTheNewestResultsFirst)
{
    const QList<PingSample> samples = {
        {.seq = 1, .outcome = PingOutcome::connected, .rtt = 11.0},
        {.seq = 2, .outcome = PingOutcome::timeout},
        {.seq = 3, .outcome = PingOutcome::refused, .rtt = 0.8},
        {.seq = 4, .outcome = PingOutcome::unreachable},
        {.seq = 5, .outcome = PingOutcome::connected, .rtt = 13.0},
    };
    EXPECT_EQ(probeStripDescription(samples, 3),
              QStringLiteral("Last 5 probes, 3 answered. Newest: 13 milliseconds, network unreachable, 0.8 milliseconds"));
    EXPECT_EQ(probeStripDescription(samples.mid(1, 1)), QStringLiteral("Last probe, 0 answered. Newest: no answer"));
    EXPECT_EQ(probeStripDescription({}), QStringLiteral("No probes yet"));
}

TEST(SpokenFigures, InternetChartNamesTheSpanAndEachSeries)
{
    const auto at = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(20, 0)); };
    const InternetTrend trend({
        {.dlMbps = 310, .ulMbps = 40, .pingMs = 12, .bloatMs = 20, .createdAt = at(4)},
        {.dlMbps = 280, .ulMbps = 40, .pingMs = 14, .bloatMs = std::nullopt, .createdAt = at(5)},
        {.dlMbps = 402, .ulMbps = 38, .pingMs = 11, .bloatMs = 169, .createdAt = at(9)},
    });
    EXPECT_EQ(internetChartDescription(trend),
              QStringLiteral("3 internet results from 4 March to 9 March. Download rose from 310 to 402 megabits per "
                             "second. Upload fell from 40 to 38 megabits per second. Latency under load rose from 32 "
                             "to 180 milliseconds"));
    EXPECT_EQ(internetChartDescription(InternetTrend({{.dlMbps = 5, .ulMbps = 1, .pingMs = 9, .createdAt = at(4)}})),
              QStringLiteral("1 internet result, 4 March. Download 5 megabits per second. Upload 1 megabit per "
                             "second. Latency under load: no results yet"));
    EXPECT_EQ(internetChartDescription({}), QStringLiteral("No internet results yet"));
}
