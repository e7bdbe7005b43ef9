// The course both engines share, with hooks of the test's own against a small local server:
// hooks made only once the run is listened to, the load phases in their list's order with
// each one's records, and how a failure or a cancel in either part ends the run.
#include "core/errors.h"
#include "measure/speed_run.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

struct NoExtras {};
using Record = SpeedProgress<double, NoExtras>;

// What the hooks saw of a run.
struct Seen {
    int hooksMade = 0;
    std::vector<SpeedPhase> trafficFor; // each load phase the traffic hook was asked for
    std::vector<Record> finished;       // each record the finish hook was given
};

enum class Trouble { none, idleThrows, uploadTrafficThrows, cancelInIdle };

// Two idle samples (5 ms, then 9 ms) and each load phase against the server, with windows
// short enough for the whole run to take about a second.
SpeedRunHooks<Record> testHooks(const FakeHttpServer &server, std::shared_ptr<Seen> seen,
                                std::shared_ptr<RunState> state, Trouble trouble)
{
    ++seen->hooksMade;
    SpeedRunHooks<Record> hooks;
    hooks.probeClient = std::make_shared<HttpClient>();
    hooks.latencyProbe = []() -> QCoro::Task<std::optional<std::chrono::microseconds>> { co_return std::nullopt; };
    hooks.idle = [state, trouble](std::shared_ptr<LatencySampler>) -> QCoro::AsyncGenerator<double> {
        for (const double ms : {5.0, 9.0}) {
            if (trouble == Trouble::idleThrows) throw Error::generic(QStringLiteral("no idle answer"));
            state->ping.samples.push_back(ms);
            if (trouble == Trouble::cancelInIdle) state->cancelled = true;
            co_yield double(state->ping.samples.size()) / 2;
        }
    };
    const QUrl down(server.baseUrl() + QStringLiteral("/api/garbage?ckSize=4"));
    const QUrl up(server.baseUrl() + QStringLiteral("/api/empty"));
    hooks.traffic = [seen, down, up, trouble](LoadStep step) {
        seen->trafficFor.push_back(step.phase);
        if (trouble == Trouble::uploadTrafficThrows && !step.isDownload) {
            throw Error::generic(QStringLiteral("no upload route"));
        }
        PhaseSettings settings;
        settings.streams = 2;
        settings.window = 300ms;
        settings.grace = 100ms;
        settings.stallTimeout = 2s;
        PhaseTraffic traffic;
        traffic.logLabel = QStringLiteral("SpeedRunTest");
        traffic.download = [down](double) { return PhaseRequest{down, {}}; };
        traffic.upload = [up] { return PhaseRequest{up, {}}; };
        return LoadPlan{settings, traffic};
    };
    hooks.finish = [seen](Record &last, const SpeedRunEnd &) { seen->finished.push_back(last); };
    return hooks;
}

std::vector<Record> listen(QCoro::AsyncGenerator<Record> run)
{
    auto body = [&]() -> QCoro::Task<std::vector<Record>> {
        std::vector<Record> records;
        for (auto it = co_await run.begin(); it != run.end(); co_await ++it) {
            records.push_back(*it);
        }
        co_return records;
    };
    return runTask(body(), 30s);
}

} // namespace

TEST(SpeedRun, GoesThroughIdleLatencyAndEachLoadPhaseInTheListsOrder)
{
    FakeHttpServer server;
    auto seen = std::make_shared<Seen>();
    auto state = std::make_shared<RunState>();
    state->cancelled = true; // of an earlier run: forgotten at the start
    auto run = speedRun<Record>([&server, seen, state] { return testHooks(server, seen, state, Trouble::none); }, state);
    EXPECT_EQ(seen->hooksMade, 0) << "the hooks, and the engine's connections with them, wait for a listener";

    const std::vector<Record> records = listen(std::move(run));
    EXPECT_EQ(seen->hooksMade, 1);
    ASSERT_GE(records.size(), 2u + kLoadSteps.size() + 1);
    EXPECT_EQ(records[0].phase, SpeedPhase::ping);
    EXPECT_DOUBLE_EQ(records[1].fraction, 0.1);
    EXPECT_DOUBLE_EQ(records[1].pingMs, 5.0);
    EXPECT_DOUBLE_EQ(records[1].jitterMs, 4.0);

    std::vector<SpeedPhase> loadPhases;
    for (const LoadStep &step : kLoadSteps) loadPhases.push_back(step.phase);
    EXPECT_EQ(seen->trafficFor, loadPhases);
    std::vector<SpeedPhase> phasesSeen;
    for (const Record &r : records) {
        if (phasesSeen.empty() || phasesSeen.back() != r.phase) phasesSeen.push_back(r.phase);
    }
    std::vector<SpeedPhase> expected{SpeedPhase::ping};
    expected.insert(expected.end(), loadPhases.begin(), loadPhases.end());
    expected.push_back(SpeedPhase::done);
    EXPECT_EQ(phasesSeen, expected);

    // Each load phase ends at its full fraction with its own rate and series; a later one
    // keeps the earlier one's rate, and the done record has both.
    auto lastOf = [&](SpeedPhase phase) {
        return *std::find_if(records.rbegin(), records.rend(), [phase](const Record &r) { return r.phase == phase; });
    };
    const Record lastDownload = lastOf(SpeedPhase::download);
    const Record lastUpload = lastOf(SpeedPhase::upload);
    EXPECT_DOUBLE_EQ(lastDownload.fraction, 0.55);
    EXPECT_GT(lastDownload.downloadMbps, 0);
    EXPECT_EQ(lastDownload.uploadMbps, 0);
    EXPECT_FALSE(lastDownload.series.download.isEmpty());
    EXPECT_TRUE(lastDownload.series.upload.isEmpty());
    EXPECT_DOUBLE_EQ(lastUpload.fraction, 1.0);
    EXPECT_EQ(lastUpload.downloadMbps, lastDownload.downloadMbps);
    EXPECT_EQ(lastUpload.series.download, lastDownload.series.download);
    const Record &done = records.back();
    EXPECT_EQ(done.downloadMbps, lastDownload.downloadMbps);
    EXPECT_EQ(done.uploadMbps, lastUpload.uploadMbps);
    EXPECT_EQ(done.series.upload, lastUpload.series.upload);
    EXPECT_DOUBLE_EQ(done.fraction, 1.0);
    ASSERT_EQ(seen->finished.size(), 1u);
    EXPECT_EQ(seen->finished[0].phase, SpeedPhase::done);
    EXPECT_TRUE(waitUntil([&] { return state->activeTasks == 0; }, 10s));
}

TEST(SpeedRun, AFailureEndsTheRunInItsPhaseWithTheLastFiguresAndACancelWithNothing)
{
    struct Case {
        Trouble trouble;
        std::optional<SpeedPhase> failedPhase; // nothing: the run ends without a last record
        const char *error;
    } cases[] = {
        {Trouble::idleThrows, SpeedPhase::ping, "Exception: no idle answer"},
        {Trouble::uploadTrafficThrows, SpeedPhase::upload, "Exception: no upload route"},
        {Trouble::cancelInIdle, std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.trouble));
        FakeHttpServer server;
        auto seen = std::make_shared<Seen>();
        auto state = std::make_shared<RunState>();
        const std::vector<Record> records =
            listen(speedRun<Record>([&server, seen, state, &c] { return testHooks(server, seen, state, c.trouble); }, state));
        if (!c.failedPhase) {
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.back().phase, SpeedPhase::ping);
            EXPECT_TRUE(seen->finished.empty());
            EXPECT_TRUE(seen->trafficFor.empty());
            continue;
        }
        ASSERT_FALSE(records.empty());
        const Record &error = records.back();
        EXPECT_EQ(error.phase, SpeedPhase::error);
        EXPECT_EQ(error.failedPhase, c.failedPhase);
        EXPECT_EQ(error.error, QString::fromLatin1(c.error));
        EXPECT_TRUE(error.failure);
        ASSERT_EQ(seen->finished.size(), 1u);
        EXPECT_EQ(seen->finished[0].phase, SpeedPhase::error);
        if (records.size() > 1) {
            // The figures and fraction of the record before it.
            const Record &before = records[records.size() - 2];
            EXPECT_EQ(error.downloadMbps, before.downloadMbps);
            EXPECT_EQ(error.fraction, before.fraction);
            EXPECT_GT(error.downloadMbps, 0);
        }
        EXPECT_TRUE(waitUntil([&] { return state->activeTasks == 0; }, 10s));
    }
}
