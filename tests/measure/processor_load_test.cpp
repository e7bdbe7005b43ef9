// When a device's processor, not the link, set a figure: the loads of a series of readings,
// the rule over them, the note's wording, and the sampler on the event loop.
#include "measure/processor_load.h"
#include "support/async.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

TEST(ProcessorLoad, TheRuleWantsAtLeastHalfTheIntervalsAboveNinetyPercent)
{
    struct Case {
        const char *name;
        std::vector<double> loads;
        bool limited;
    };
    const Case cases[] = {
        {"empty series", {}, false},
        {"one interval is too short a window", {1.0}, false},
        {"two busy intervals", {0.95, 0.97}, true},
        {"just over 90 %", {0.901, 0.901, 0.901}, true},
        {"exactly 90 % is not above it", {0.9, 0.9, 0.9}, false},
        {"just under 90 %", {0.899, 0.899, 0.899, 0.899}, false},
        {"half and half", {1.0, 0.1, 1.0, 0.1}, true},
        {"one short of half", {1.0, 0.1, 0.1, 1.0, 0.1}, false},
        {"busy at the start only", {1.0, 1.0, 0.2, 0.2, 0.2, 0.2}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(processorLimited(c.loads), c.limited);
    }
    // The peer's replies are judged from one on.
    EXPECT_TRUE(processorLimited(std::vector<double>{0.97}, 1));
    EXPECT_FALSE(processorLimited(std::vector<double>{}, 1));
}

TEST(ProcessorLoad, IntervalLoadsAreCpuOverWallOrFullWhenThrottled)
{
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    auto reading = [&](std::chrono::milliseconds wall, std::chrono::milliseconds cpu, std::optional<quint64> throttled) {
        return ProcessCpuReading{t0 + wall, cpu, throttled};
    };
    const std::vector<ProcessCpuReading> readings = {
        reading(0ms, 0ms, 3),
        reading(250ms, 245ms, 3),   // 98 % of a core
        reading(500ms, 295ms, 3),   // 20 %
        reading(750ms, 345ms, 5),   // 20 %, but the quota held it back: full
        reading(750ms, 345ms, 5),   // no time passed
        reading(1000ms, 400ms, {}), // the count went missing: by the time alone
    };
    const std::vector<double> loads = intervalLoads(readings);
    ASSERT_EQ(loads.size(), 5u);
    EXPECT_NEAR(loads[0], 0.98, 1e-9);
    EXPECT_NEAR(loads[1], 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(loads[2], 1.0);
    EXPECT_DOUBLE_EQ(loads[3], 0.0);
    EXPECT_NEAR(loads[4], 0.22, 1e-9);
    EXPECT_TRUE(intervalLoads(std::vector<ProcessCpuReading>{readings[0]}).empty());
}

TEST(ProcessorLoad, TheNoteNamesThisDeviceFirst)
{
    const QString mine = QStringLiteral("This device's processor may have limited this figure.");
    const QString theirs = QStringLiteral("The other device's processor may have limited this figure.");
    EXPECT_EQ(processorNote({false, false}), QString());
    EXPECT_EQ(processorNote({true, false}), mine);
    EXPECT_EQ(processorNote({false, true}), theirs);
    EXPECT_EQ(processorNote({true, true}), mine);
}

TEST(ProcessorLoadSampler, SamplesOnTheLoopUntilStopped)
{
    // A process that uses all of one core, then none.
    auto cpu = std::chrono::nanoseconds(0);
    bool busy = true;
    auto last = std::chrono::steady_clock::now();
    ProcessorLoadSampler sampler(20ms, [&] {
        const auto now = std::chrono::steady_clock::now();
        if (busy) cpu += now - last;
        last = now;
        return ProcessCpuReading{now, cpu, std::nullopt};
    });
    EXPECT_FALSE(sampler.recentLoad());
    sampler.start();
    ASSERT_TRUE(waitUntil([&] { return sampler.loads().size() >= 4; }, 5s));
    EXPECT_TRUE(sampler.limited());
    EXPECT_GT(*sampler.recentLoad(), 0.9);

    busy = false;
    sampler.restartSeries();
    EXPECT_TRUE(sampler.loads().empty());
    ASSERT_TRUE(waitUntil([&] { return sampler.loads().size() >= 4; }, 5s));
    EXPECT_FALSE(sampler.limited());
    EXPECT_LT(*sampler.recentLoad(), 0.1);

    sampler.afterSample = [&] { sampler.stop(); };
    ASSERT_TRUE(waitUntil([&] { return !sampler.isRunning(); }, 5s));
    const auto count = sampler.loads().size();
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(sampler.loads().size(), count);
}

// The real reader: processor time only grows, and a busy loop shows as one busy core.
TEST(ProcessorLoadSampler, ReadsThisProcess)
{
    const ProcessCpuReading a = readProcessCpu(ownCgroupCpuStat());
    const auto until = std::chrono::steady_clock::now() + 200ms;
    volatile unsigned spin = 0;
    while (std::chrono::steady_clock::now() < until) spin = spin + 1;
    const ProcessCpuReading b = readProcessCpu(ownCgroupCpuStat());
    const std::vector<double> loads = intervalLoads(std::vector<ProcessCpuReading>{a, b});
    EXPECT_GT(loads.at(0), 0.2); // a shared machine may give it less than the whole core
}
