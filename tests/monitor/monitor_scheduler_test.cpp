// The scheduler driven by a fake engine, an injected clock and an injected delay: its timing,
// the series and its bound, alerts and their quiet period, failures, stopping and pausing.
#include "core/errors.h"
#include "core/friendly_errors.h"
#include "monitor/monitor_scheduler.h"
#include "monitor_test_util.h"
#include "support/async.h"

#include <QStringList>
#include <QTest>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <deque>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

struct RecordingAlerter : MonitorAlerter {
    std::vector<MonitorAlert> alerts;
    bool fail = false;
    QCoro::Task<void> alert(MonitorAlert a) override
    {
        alerts.push_back(a);
        if (fail) throw Error::generic(QStringLiteral("no one listens"));
        co_return;
    }
};

// What the fake engine does on each call: a download figure, a failure text, an exception,
// or a run that lasts until it is released or cancelled.
struct Step {
    enum Kind { measured, failed, throws, blocks } kind = measured;
    double mbps = 100;
};

struct World {
    QStringList events;
    std::deque<Step> steps;
    QDateTime now = kSeriesStart;
    bool cancelled = false;
    bool released = false;
    bool holdDelay = false;     // the delay lasts until released
    bool delayReleased = false;
    int runs = 0;
};

QCoro::Task<MonitorSample> fakeRun(std::shared_ptr<World> w, MonitorTarget)
{
    const int n = ++w->runs;
    w->events << QStringLiteral("run %1").arg(n);
    const Step step = w->steps.empty() ? Step{} : w->steps.front();
    if (!w->steps.empty()) w->steps.pop_front();
    MonitorSample s;
    s.at = kSeriesStart.addYears(-1); // the scheduler puts its own time
    switch (step.kind) {
    case Step::measured:
        s.downloadMbps = step.mbps;
        s.uploadMbps = step.mbps / 2;
        break;
    case Step::failed: s.error = QStringLiteral("Exception: refused"); break;
    case Step::throws: throw Error::timeout(QStringLiteral("stalled"));
    case Step::blocks:
        while (!w->released && !w->cancelled) co_await QCoro::sleepFor(1ms);
        s.downloadMbps = step.mbps;
        break;
    }
    w->events << QStringLiteral("end %1").arg(n);
    w->now = w->now.addSecs(30); // a run takes half a minute
    co_return s;
}

class SchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<World> w = std::make_shared<World>();
    std::shared_ptr<RecordingAlerter> alerter = std::make_shared<RecordingAlerter>();
    std::vector<MonitorSnapshot> snapshots;
    bool finished = false;

    std::unique_ptr<MonitorScheduler> make(std::chrono::milliseconds interval = 1h)
    {
        auto world = w;
        auto s = std::make_unique<MonitorScheduler>(
            MonitorTarget::lanPeer(QStringLiteral("10.0.0.2"), 52520), interval,
            [world](MonitorTarget t) { return fakeRun(world, std::move(t)); },
            [world] {
                world->cancelled = true;
                world->events << QStringLiteral("cancel");
            },
            alerter);
        s->clock = [world] { return world->now; };
        s->delay = [world](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            world->events << QStringLiteral("delay %1 s").arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
            co_await QCoro::sleepFor(0ms); // always through the event loop, as a real wait is
            while (world->holdDelay && !world->delayReleased) co_await QCoro::sleepFor(1ms);
            world->delayReleased = false;
            world->now = world->now.addMSecs(wait.count());
        };
        QObject::connect(s.get(), &MonitorScheduler::snapshotReady, s.get(),
                         [this](const MonitorSnapshot &snap) { snapshots.push_back(snap); });
        QObject::connect(s.get(), &MonitorScheduler::finished, s.get(), [this] { finished = true; });
        return s;
    }

    void queue(std::initializer_list<double> downloads)
    {
        for (double d : downloads) w->steps.push_back({Step::measured, d});
    }

    // Lets the loop go until `count` snapshots have come, then stops it.
    void runUntil(MonitorScheduler &s, size_t count)
    {
        if (!s.isStarted()) s.start();
        ASSERT_TRUE(waitUntil([&] { return snapshots.size() >= count; }, 10s)) << snapshots.size();
        s.stop();
        ASSERT_TRUE(waitUntil([&] { return finished; }, 10s));
    }
};

} // namespace

TEST_F(SchedulerTest, FirstRunAtOnceNextOneIntervalAfterTheEnd)
{
    auto s = make(15min);
    s->start();
    EXPECT_EQ(w->runs, 1) << "the first run begins inside start()";
    runUntil(*s, 2);
    EXPECT_EQ(w->events.mid(0, 5), (QStringList{QStringLiteral("run 1"), QStringLiteral("end 1"), QStringLiteral("delay 900 s"),
                                                QStringLiteral("run 2"), QStringLiteral("end 2")}));
    const MonitorSnapshot &second = snapshots.at(1);
    ASSERT_EQ(second.samples.size(), 2);
    // The sample's time is the scheduler's reading when the run began: 30 s of run, then 15 min.
    EXPECT_EQ(second.samples.at(0).at, kSeriesStart);
    EXPECT_EQ(second.samples.at(1).at, kSeriesStart.addSecs(30 + 900));
    EXPECT_EQ(second.interval, 15min);
    EXPECT_FALSE(second.paused);
    EXPECT_EQ(second.missedRuns, 0);
    EXPECT_EQ(snapshots.at(0).samples.size(), 1) << "each snapshot keeps its own copy";
}

TEST_F(SchedulerTest, StartTwiceFailsAndANewSchedulerStartsAfresh)
{
    auto s = make();
    s->start();
    try {
        s->start();
        ADD_FAILURE() << "a second start succeeded";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::State);
        EXPECT_EQ(e.message(), QStringLiteral("MonitorScheduler runs one session; construct a new one to start a fresh baseline."));
    }
    runUntil(*s, 1);
    auto fresh = make();
    EXPECT_TRUE(fresh->samples().isEmpty());
    EXPECT_EQ(fresh->assessment(), MonitorAssessment{});
}

TEST_F(SchedulerTest, StreakRaisesOneAlertThenStaysQuiet)
{
    // A baseline of five, a streak of three slow runs, a fourth slow one (same streak), a
    // recovery, a new streak inside the quiet period, and the same streak once six hours
    // have passed since the alert. Runs are 1 h 30 s apart.
    queue({100, 101, 99, 100, 100, 60, 61, 59, 58, 100, 40, 40, 40, 40, 40});
    auto s = make(1h);
    runUntil(*s, 15);
    auto alertAfter = [&](int run) { return snapshots.at(size_t(run - 1)).lastAlert; };
    EXPECT_FALSE(alertAfter(7)) << "two slow runs are not yet an alert";
    ASSERT_TRUE(alertAfter(8));
    const MonitorAlert first = *alertAfter(8);
    EXPECT_EQ(first.target, s->target());
    EXPECT_EQ(first.baselineMbps, 100);
    EXPECT_EQ(first.latestMbps, 59);
    EXPECT_EQ(first.runsBelow, 3);
    EXPECT_EQ(first.at, snapshots.at(7).samples.last().at.addSecs(30)) << "raised when the run had ended";

    EXPECT_EQ(snapshots.at(8).assessment.runsBelow, 4);
    EXPECT_EQ(alertAfter(9)->at, first.at) << "one alert per streak";
    // Runs 11 to 13 begin 3 to 5 hours after the alert: a new streak, but quiet.
    EXPECT_EQ(snapshots.at(12).assessment.runsBelow, 3);
    EXPECT_EQ(alertAfter(13)->at, first.at);
    // Run 14 begins 6 h 2 min after it: the streak is raised now, once.
    ASSERT_EQ(alerter->alerts.size(), 2u);
    EXPECT_EQ(alertAfter(14)->at, alerter->alerts.at(1).at);
    EXPECT_EQ(alertAfter(14)->runsBelow, 4);
    EXPECT_EQ(alertAfter(15)->at, alerter->alerts.at(1).at);
    EXPECT_EQ(s->alertsTotal(), 2);
    EXPECT_EQ(alerter->alerts.at(0).at, first.at);
}

TEST_F(SchedulerTest, AFailingAlerterCostsALogLineOnly)
{
    alerter->fail = true;
    queue({100, 100, 100, 100, 100, 50, 50, 50, 50});
    auto s = make(1min);
    runUntil(*s, 9);
    ASSERT_EQ(alerter->alerts.size(), 1u);
    EXPECT_TRUE(snapshots.at(7).lastAlert);
    EXPECT_EQ(snapshots.at(8).samples.size(), 9);
}

TEST_F(SchedulerTest, FailuresAndExceptionsAreFailedSamples)
{
    w->steps = {{Step::measured, 100}, {Step::throws}, {Step::failed}, {Step::measured, 90}};
    auto s = make(1min);
    runUntil(*s, 4);
    const QList<MonitorSample> samples = snapshots.at(3).samples;
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples.at(1).error, friendlyErrorMessage(Error::timeout(QStringLiteral("stalled"))))
        << "the sentence for the user, not the exception's own text";
    EXPECT_NE(samples.at(1).error, QStringLiteral("TimeoutException: stalled"));
    EXPECT_FALSE(samples.at(1).downloadMbps);
    EXPECT_EQ(samples.at(1).at, kSeriesStart.addSecs(30 + 60)) << "the run that threw did not advance the clock";
    EXPECT_EQ(samples.at(2).error, QStringLiteral("Exception: refused"));
    EXPECT_EQ(snapshots.at(2).assessment.failedRuns, 2);
    EXPECT_EQ(snapshots.at(3).assessment.failedRuns, 0);
    EXPECT_EQ(s->failedRunsTotal(), 2);
}

TEST_F(SchedulerTest, StopDuringARunDropsItsSample)
{
    w->steps = {{Step::measured, 100}, {Step::blocks, 100}};
    auto s = make(1min);
    s->start();
    ASSERT_TRUE(waitUntil([&] { return w->runs == 2; }));
    ASSERT_TRUE(s->isInRun());
    s->stop();
    s->stop(); // the second does nothing
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(w->events.count(QStringLiteral("cancel")), 1);
    ASSERT_EQ(snapshots.size(), 2u) << "one per run, one final";
    EXPECT_EQ(snapshots.back().samples.size(), 1) << "the stopped run is not in the series";
    EXPECT_EQ(s->runsTotal(), 1);
}

TEST_F(SchedulerTest, StopDuringTheDelayEndsWhenTheDelayIsOver)
{
    w->holdDelay = true;
    auto s = make(1min);
    s->start();
    ASSERT_TRUE(waitUntil([&] { return w->events.contains(QStringLiteral("delay 60 s")); }));
    s->stop();
    QTest::qWait(20);
    EXPECT_FALSE(finished) << "the delay is not interrupted";
    w->delayReleased = true;
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(w->runs, 1) << "no run after the delay";
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots.back().samples.size(), 1);
}

TEST_F(SchedulerTest, TheSeriesKeepsTheNewest200)
{
    for (int i = 1; i <= 201; ++i) w->steps.push_back({Step::measured, double(i)});
    auto s = make(1min);
    runUntil(*s, 201);
    const QList<MonitorSample> samples = snapshots.at(200).samples;
    ASSERT_EQ(samples.size(), 200);
    EXPECT_EQ(samples.first().downloadMbps, 2.0);
    EXPECT_EQ(samples.last().downloadMbps, 201.0);
    EXPECT_GE(s->runsTotal(), 201);
}

TEST_F(SchedulerTest, APausedLoopRunsNothingUntilResumedAndStopReleasesIt)
{
    w->holdDelay = true;
    auto s = make(1min);
    s->setPaused(true);
    s->start();
    QTest::qWait(20);
    EXPECT_EQ(w->runs, 0);
    s->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return w->runs == 1 && snapshots.size() == 1; }));
    s->setPaused(true);
    w->delayReleased = true; // the loop comes back to a paused state
    QTest::qWait(30);
    EXPECT_EQ(w->runs, 1) << "no run while paused";
    s->stop();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(snapshots.back().paused);
    EXPECT_EQ(snapshots.size(), 2u);
}

TEST_F(SchedulerTest, DestroyedWhileWaitingTellsNoOne)
{
    w->steps = {{Step::blocks, 100}};
    {
        auto s = make(1min);
        s->start();
        ASSERT_TRUE(waitUntil([&] { return w->runs == 1; }));
    }
    w->released = true;
    QTest::qWait(30);
    EXPECT_TRUE(snapshots.empty());
}

TEST_F(SchedulerTest, DestroyedWhilePausedFreesItsLoop)
{
    {
        auto s = make(1min);
        s->setPaused(true);
        s->start();
        QTest::qWait(10);
    }
    QTest::qWait(30); // the released loop ends on a later turn
    EXPECT_TRUE(snapshots.empty());
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the loop's frames outlived the scheduler";
#endif
}

TEST_F(SchedulerTest, SleepThroughTheWaitCountsMissedRunsByTheWallClockAndRunsSoonAfter)
{
    // The delay stands still while the computer sleeps, as a monotonic timer does.
    w->holdDelay = true;
    auto s = make(1h);
    s->start();
    ASSERT_TRUE(waitUntil([&] { return w->events.contains(QStringLiteral("delay 3600 s")); }));
    s->setPaused(true);
    EXPECT_TRUE(s->isPaused());
    w->now = w->now.addSecs(8 * 3600); // overnight; the first run was due 1 h after it ended
    s->setPaused(false);
    EXPECT_EQ(s->missedRuns(), 7) << "eight runs were due; the one after waking makes up for one";
    ASSERT_TRUE(waitUntil([&] { return w->events.contains(QStringLiteral("delay 15 s")); }))
        << w->events.join(QLatin1Char(',')).toStdString();
    w->holdDelay = false;
    ASSERT_TRUE(waitUntil([&] { return snapshots.size() >= 3; }));
    EXPECT_EQ(w->events.indexOf(QStringLiteral("run 2")), w->events.indexOf(QStringLiteral("delay 15 s")) + 1)
        << w->events.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(snapshots.at(1).missedRuns, 7) << "the run that catches up keeps the count on show";
    EXPECT_EQ(snapshots.at(2).missedRuns, 0);
    s->stop();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

TEST_F(SchedulerTest, AShortSleepKeepsTheRunDueOnTheWallClock)
{
    w->holdDelay = true;
    auto s = make(1h);
    s->start();
    ASSERT_TRUE(waitUntil([&] { return w->events.contains(QStringLiteral("delay 3600 s")); }));
    s->setPaused(true);
    w->now = w->now.addSecs(20 * 60);
    s->setPaused(false);
    EXPECT_EQ(s->missedRuns(), 0);
    ASSERT_TRUE(waitUntil([&] { return w->events.contains(QStringLiteral("delay 2400 s")); }))
        << "what is left of the hour: " << w->events.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w->runs, 1);
    s->stop();
    w->holdDelay = false;
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

TEST_F(SchedulerTest, ARunCutBySleepFailsAndNeverCountsAsSlow)
{
    queue({100, 100, 100, 100, 100, 100, 100});
    w->steps.push_back({Step::blocks, 1}); // a run that sleep stretches would read as very slow
    queue({100});
    auto s = make(1min);
    s->start();
    ASSERT_TRUE(waitUntil([&] { return w->runs == 8; }));
    ASSERT_TRUE(s->isInRun());
    s->setPaused(true);
    s->setPaused(false);
    w->released = true;
    ASSERT_TRUE(waitUntil([&] { return snapshots.size() >= 9; }));
    const MonitorSample cut = snapshots.at(7).samples.last();
    EXPECT_EQ(cut.error, kMonitorSleptText);
    EXPECT_FALSE(cut.downloadMbps);
    EXPECT_EQ(snapshots.at(7).assessment.runsBelow, 0);
    EXPECT_EQ(snapshots.at(8).samples.last().downloadMbps, 100.0) << "the next run is measured again";
    s->stop();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}
