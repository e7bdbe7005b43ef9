// The computer's sleep as logind tells it, from a stand-in for logind on a private bus of
// our own (never the machine's): the watch follows PrepareForSleep, and a scheduler that
// follows the watch pauses and resumes with it.
#include "monitor/monitor_scheduler.h"
#include "platform/sleep_watch.h"
#include "private_bus.h"

#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;

namespace {

class SleepWatchTest : public test::PrivateBusTest {
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.login1"))) << "the stand-in for logind";
    }

    // What logind sends just before suspending (true) and after waking (false).
    void prepareForSleep(bool sleeping, const QString &path = QStringLiteral("/org/freedesktop/login1"))
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(m_service->send(signal));
    }
};

QCoro::Task<MonitorSample> measured(MonitorTarget)
{
    MonitorSample s;
    s.downloadMbps = 100;
    co_return s;
}

} // namespace

TEST_F(SleepWatchTest, TheSchedulerPausesWhileTheComputerSleeps)
{
    SleepWatch watch(*m_client);
    ASSERT_TRUE(watch.isWatching());
    MonitorScheduler scheduler(MonitorTarget::lanPeer(QStringLiteral("10.0.0.2"), 52520), 1h, measured, [] {}, nullptr);
    scheduler.followSleep(watch);
    std::vector<bool> seen;
    QObject::connect(&watch, &SleepWatch::sleepingChanged, &watch, [&](bool sleeping) { seen.push_back(sleeping); });

    // Another path of the same service is not logind's manager.
    prepareForSleep(true, QStringLiteral("/org/freedesktop/login1/seat/seat0"));
    prepareForSleep(true);
    ASSERT_TRUE(test::waitUntil([&] { return scheduler.isPaused(); }, 5s));
    EXPECT_TRUE(watch.isAsleep());
    prepareForSleep(true); // said twice, taken once
    prepareForSleep(false);
    ASSERT_TRUE(test::waitUntil([&] { return !scheduler.isPaused(); }, 5s));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // A scheduler made while the computer is asleep starts paused.
    prepareForSleep(true);
    ASSERT_TRUE(test::waitUntil([&] { return watch.isAsleep(); }, 5s));
    MonitorScheduler later(MonitorTarget::lanPeer(QStringLiteral("10.0.0.2"), 52520), 1h, measured, [] {}, nullptr);
    later.followSleep(watch);
    EXPECT_TRUE(later.isPaused());
}

TEST_F(SleepWatchTest, SomeoneElsesSignalIsIgnored)
{
    SleepWatch watch(*m_client);
    // The same signal from a connection that does not own logind's name.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << true;
    ASSERT_TRUE(m_client->send(signal));
    QTest::qWait(100);
    EXPECT_FALSE(watch.isAsleep());
}

TEST(SleepWatch, WithoutABusItWatchesNothing)
{
    SleepWatch watch(QDBusConnection(QStringLiteral("no-such-bus")));
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.isAsleep());
}
