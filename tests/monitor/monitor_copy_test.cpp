// The wording of monitoring, case by case.
#include "internet/marking_translator.h"
#include "monitor/monitor_copy.h"
#include "monitor/monitor_scheduler.h"
#include "monitor_test_util.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

TEST(MonitorCopy, IntervalLabels)
{
    // The page's five choices, and what `norvalin monitor --interval` takes (1 to 10080
    // minutes), with seconds under the tests' override.
    const std::vector<std::pair<std::chrono::milliseconds, const char *>> cases = {
        {15min, "15 minutes"}, {30min, "30 minutes"}, {1h, "1 hour"}, {3h, "3 hours"}, {6h, "6 hours"},
        {1min, "1 minute"}, {2min, "2 minutes"}, {59min, "59 minutes"}, {61min, "1 hour 1 minute"},
        {90min, "1 hour 30 minutes"}, {2h, "2 hours"}, {150min, "2 hours 30 minutes"}, {10080min, "168 hours"},
        {1s, "1 second"}, {45s, "45 seconds"},
    };
    for (const auto &[interval, text] : cases) EXPECT_EQ(monitorIntervalLabel(interval), QString::fromUtf8(text));
}

TEST(MonitorCopy, ProgressLineByTheFirstRuleThatApplies)
{
    struct Case {
        MonitorAssessment assessment;
        const char *text;
    };
    const std::vector<Case> cases = {
        {{.failedRuns = 1, .runsUntilReady = 3}, "The last run couldn't complete."},
        {{.baselineMbps = 100, .runsBelow = 2, .failedRuns = 4}, "The last 4 runs couldn't complete."},
        {{.baselineMbps = 94.26, .runsBelow = 2, .runsUntilReady = 1}, "2 of 3 runs in a row below the 94.3 Mbps baseline."},
        {{.baselineMbps = 100, .runsBelow = 3, .runsUntilReady = 0}, "3 of 3 runs in a row below the 100.0 Mbps baseline."},
        {{.baselineMbps = 100, .runsBelow = 5, .runsUntilReady = 0}, "5 runs in a row below the 100.0 Mbps baseline."},
        {{.runsBelow = 2, .runsUntilReady = 1}, "Building a baseline — 1 more run before a regression can be flagged."},
        {MonitorAssessment{}, "Building a baseline — 8 more runs before a regression can be flagged."},
        {{.runsUntilReady = 0}, "Building a baseline."},
        {{.baselineMbps = 512.04, .baselineRuns = 10, .runsUntilReady = 0}, "Baseline 512.0 Mbps, from the last 10 runs."},
    };
    for (const Case &c : cases) EXPECT_EQ(monitorProgressLine(c.assessment), QString::fromUtf8(c.text));
}

TEST(MonitorCopy, MissedRunsAndTheRule)
{
    EXPECT_EQ(monitorMissedRunsNotice(0), std::nullopt);
    EXPECT_EQ(monitorMissedRunsNotice(1), QStringLiteral("Monitoring was paused, so 1 run did not happen. The series has a gap."));
    EXPECT_EQ(monitorMissedRunsNotice(4), QStringLiteral("Monitoring was paused, so 4 runs did not happen. The series has a gap."));
    EXPECT_EQ(monitorRuleSentence(),
              QStringLiteral("Norvalin raises an alert only after 3 runs in a row come in more than 30% below the median "
                             "of the runs before them. A single slow run never raises one. It needs 8 runs before an "
                             "alert is possible at all, and after raising one it stays quiet for 6 hours."));
}

TEST(MonitorCopy, DataUseLines)
{
    const MonitorTarget lan = MonitorTarget::lanPeer(QStringLiteral("192.168.1.20"), 52520);
    const MonitorTarget internet = MonitorTarget::internet();
    EXPECT_EQ(monitorDataUseLine(lan, 1h, 100, 20),
              QStringLiteral("This test stays on your own network — the traffic never leaves it and costs you nothing in data."));
    const QString unknown = QStringLiteral("Each run moves real data to and from Cloudflare, in both directions, for about "
                                           "ten seconds each way. Run one and Norvalin will estimate the daily total from "
                                           "your own speed.");
    EXPECT_EQ(monitorDataUseLine(internet, 1h, std::nullopt, std::nullopt), unknown);
    EXPECT_EQ(monitorDataUseLine(internet, 1h, 100, std::nullopt), unknown);
    EXPECT_EQ(monitorDataUseLine(internet, 1h, 100, 20),
              QStringLiteral("About 150 MB per run at your measured speed — roughly 3.6 GB a day at this interval. "
                             "That is real data on a metered connection."));
    EXPECT_EQ(monitorDataUseLine(internet, 6h, 100, 20),
              QStringLiteral("About 150 MB per run at your measured speed — roughly 600 MB a day at this interval. "
                             "That is real data on a metered connection."));
}

TEST(MonitorCopy, AlertTitleAndBody)
{
    const MonitorAlert lan{minute(0), MonitorTarget::lanPeer(QStringLiteral("192.168.1.20"), 52520), 100, 60, 3};
    EXPECT_EQ(monitorAlertTitle(lan), QStringLiteral("Norvalin: 192.168.1.20:52520 has slowed"));
    EXPECT_EQ(monitorAlertBody(lan),
              QStringLiteral("3 runs in a row at 60.0 Mbps or below, against a baseline of 100.0 Mbps — about 40% down."));
    const MonitorAlert internet{minute(0), MonitorTarget::internet(), 312.46, 88.04, 4};
    EXPECT_EQ(monitorAlertTitle(internet), QStringLiteral("Norvalin: Internet speed test has slowed"));
    EXPECT_EQ(monitorAlertBody(internet),
              QStringLiteral("4 runs in a row at 88.0 Mbps or below, against a baseline of 312.5 Mbps — about 72% down."));
}

TEST(MonitorCopy, JsonKeepsTheFixedEnglishWhilePeopleGetTheirLanguage)
{
    MarkingTranslator german;
    const MonitorAssessment a{.baselineMbps = 94.26, .runsBelow = 2, .runsUntilReady = 1};
    const MonitorAlert alert{minute(0), MonitorTarget::internet(), 312.46, 88.04, 4};
    struct Case {
        QString json;
        QString person;
        const char *english;
        const char *people;
    };
    const std::vector<Case> cases = {
        {monitorProgressLine(a, Reader::json), monitorProgressLine(a), "2 of 3 runs in a row below the 94.3 Mbps baseline.",
         "[de] 2 of 3 runs in a row below the 94,3 Mbps baseline."},
        {monitorProgressLine({.failedRuns = 1}, Reader::json), monitorProgressLine({.failedRuns = 1}),
         "The last run couldn't complete.", "[de] The last 1 runs couldn't complete."},
        {monitorAlertTitle(alert, Reader::json), monitorAlertTitle(alert), "Norvalin: Internet speed test has slowed",
         "[de] Norvalin: [de] Internet speed test has slowed"},
        {monitorAlertBody(alert, Reader::json), monitorAlertBody(alert),
         "4 runs in a row at 88.0 Mbps or below, against a baseline of 312.5 Mbps — about 72% down.",
         "[de] 4 runs in a row at 88,0 Mbps or below, against a baseline of 312,5 Mbps — about 72% down."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.json, QString::fromUtf8(c.english));
        EXPECT_EQ(c.person, QString::fromUtf8(c.people));
    }
    // Metrics, history and JSON name the target in the fixed form.
    EXPECT_EQ(MonitorTarget::internet().label(), QStringLiteral("Internet speed test"));
    // A run's own failures are stored in English and shown translated.
    MonitorSample slept;
    slept.error = kMonitorSleptText;
    EXPECT_EQ(monitorFailureText(slept), QStringLiteral("[de] The computer went to sleep during this run."));
}

TEST(MonitorTarget, DetailLabelAndAddress)
{
    const MonitorTarget lan = MonitorTarget::lanPeer(QStringLiteral("nas.local"), 52521);
    EXPECT_EQ(lan.detail(), QStringLiteral("nas.local:52521"));
    EXPECT_EQ(lan.label(), QStringLiteral("nas.local:52521"));
    EXPECT_EQ(lan.baseUrl(), QStringLiteral("http://nas.local:52521"));
    EXPECT_EQ(MonitorTarget::internet().detail(), QStringLiteral("speed.cloudflare.com"));
    EXPECT_EQ(MonitorTarget::internet().label(), QStringLiteral("Internet speed test"));
    // A configured service is the one named.
    EXPECT_EQ(MonitorTarget::internet(QStringLiteral("speed.example.test")).detail(), QStringLiteral("speed.example.test"));
    EXPECT_EQ(MonitorTarget::internet(QStringLiteral("speed.example.test")).label(), QStringLiteral("Internet speed test"));
}
