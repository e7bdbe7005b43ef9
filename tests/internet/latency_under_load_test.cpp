// Latency under load: the summary's medians, loaded phase, bloat and grade, and the
// sampler's phases and generations with a probe the test controls.
#include "core/errors.h"
#include "core/latency_under_load.h"
#include "support/async.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

QList<LatencySample> samples(std::initializer_list<std::pair<double, LoadPhase>> list)
{
    QList<LatencySample> out;
    for (const auto &[ms, phase] : list) {
        out.append(LatencySample{std::chrono::microseconds(qint64(ms * 1000)), phase});
    }
    return out;
}

constexpr auto I = LoadPhase::idle;
constexpr auto D = LoadPhase::download;
constexpr auto U = LoadPhase::upload;

TEST(LatencyUnderLoad, SummaryOfEachShapeOfSamples)
{
    EXPECT_EQ(LatencyUnderLoad::summarize({}), LatencyUnderLoadSummary{});

    const auto idleOnly = LatencyUnderLoad::summarize(samples({{10, I}, {30, I}, {20, I}, {40, I}}));
    EXPECT_EQ(idleOnly.idle, 25.0); // even count: mean of the middle two
    EXPECT_FALSE(idleOnly.bloat || idleOnly.grade || idleOnly.loadedPhase);

    const auto loadedOnly = LatencyUnderLoad::summarize(samples({{50, U}}));
    EXPECT_EQ(loadedOnly.upload, 50.0);
    EXPECT_EQ(loadedOnly.loadedPhase, U);
    EXPECT_FALSE(loadedOnly.bloat || loadedOnly.grade);

    // A tie between the loaded medians counts the download.
    const auto tie = LatencyUnderLoad::summarize(samples({{20, I}, {40, D}, {40, U}}));
    EXPECT_EQ(tie.loadedPhase, D);
    EXPECT_EQ(tie.bloat, 20.0);

    const auto uploadWorse = LatencyUnderLoad::summarize(samples({{20, I}, {40, D}, {90, U}, {70, U}, {200, U}}));
    EXPECT_EQ(uploadWorse.loadedPhase, U);
    EXPECT_EQ(uploadWorse.upload, 90.0);
    EXPECT_EQ(uploadWorse.responsivenessRpm(), 667); // 60,000 / 90 ms

    const auto lowerUnderLoad = LatencyUnderLoad::summarize(samples({{20, I}, {15, D}}));
    EXPECT_EQ(lowerUnderLoad.bloat, -5.0);
    EXPECT_EQ(lowerUnderLoad.grade, BufferbloatGrade::a);
}

TEST(LatencyUnderLoad, GradeBoundaries)
{
    const struct { double download; const char *letter; } cases[] = {
        {49.9, "A"}, {50.0, "B"}, {79.9, "B"}, {80.0, "C"}, {119.9, "C"}, {120.0, "D"}, {219.9, "D"}, {220.0, "F"},
    };
    for (const auto &c : cases) {
        const auto s = LatencyUnderLoad::summarize(samples({{20, I}, {c.download, D}}));
        ASSERT_TRUE(s.grade) << c.download;
        EXPECT_EQ(gradeLetter(*s.grade), QString::fromLatin1(c.letter)) << "download " << c.download;
        EXPECT_EQ(gradeFromLetter(QString::fromLatin1(c.letter)), s.grade);
    }
    EXPECT_FALSE(gradeFromLetter(QStringLiteral("E")));
}

// A probe whose every call waits until the test lets it finish with a given time.
struct ControlledProbe {
    int calls = 0;
    int finished = 0;
    int pendingReleases = 0;
    std::chrono::microseconds answer{10'000};
    LatencySampler::Probe probe()
    {
        return [this]() -> QCoro::Task<std::optional<std::chrono::microseconds>> { return wait(this); };
    }
    static QCoro::Task<std::optional<std::chrono::microseconds>> wait(ControlledProbe *self)
    {
        ++self->calls;
        while (self->pendingReleases == 0) {
            co_await QCoro::sleepFor(5ms);
        }
        --self->pendingReleases;
        ++self->finished;
        co_return self->answer;
    }
};

TEST(LatencySampler, PhasesTagSamplesAndAStoppedPhaseDropsItsProbe)
{
    ControlledProbe probe;
    auto loops = std::make_shared<std::atomic<int>>(0);
    LatencySampler sampler(probe.probe(), 10ms, loops);
    EXPECT_NO_THROW(sampler.stopPhase()); // harmless while stopped

    sampler.startPhase(I);
    try {
        sampler.startPhase(D);
        FAIL() << "a second phase started while one is active";
    } catch (const Error &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("Bad state: LatencySampler is already sampling idle; call stopPhase() first"));
    }
    ASSERT_TRUE(waitUntil([&] { return probe.calls == 1; }));
    probe.pendingReleases = 1;
    ASSERT_TRUE(waitUntil([&] { return sampler.samples().size() == 1; }));

    // The idle loop's next probe is in flight when the phase changes: its time is dropped,
    // also though the download phase is already sampling when it ends.
    ASSERT_TRUE(waitUntil([&] { return probe.calls == 2; }));
    sampler.stopPhase();
    sampler.startPhase(D);
    ASSERT_TRUE(waitUntil([&] { return probe.calls == 3; }));
    probe.answer = 80'000us;
    probe.pendingReleases = 2; // the stale idle probe and the download one
    ASSERT_TRUE(waitUntil([&] { return sampler.samples().size() == 2; }));
    sampler.dispose();
    probe.pendingReleases = 100; // let the probe still waiting end
    ASSERT_TRUE(waitUntil([&] { return probe.finished == probe.calls && *loops == 0; }));

    const QList<LatencySample> taken = sampler.samples();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0], (LatencySample{10'000us, I, taken[0].at}));
    EXPECT_EQ(taken[1], (LatencySample{80'000us, D, taken[1].at}));
    EXPECT_LE(taken[0].at, taken[1].at); // timed from the sampler's origin, in order
    EXPECT_EQ(sampler.summary().bloat, 70.0);
    try {
        sampler.startPhase(U);
        FAIL() << "started after dispose";
    } catch (const Error &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("Bad state: LatencySampler.startPhase after dispose"));
    }
}

} // namespace
