#include "server/foreground_keeper.h"
#include "support/async.h"

#include <QDBusConnection>
#include <QProcess>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;

namespace {

struct FakeWakeLock : WakeLock {
    int enables = 0;
    int disables = 0;
    QCoro::Task<void> enable() override { ++enables; co_return; }
    QCoro::Task<void> disable() override { ++disables; co_return; }
};

// Stands in for the desktop's screensaver on a private bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public Q_SLOTS:
    uint Inhibit(const QString &app, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(app, reason);
        return 42;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

} // namespace

TEST(ForegroundServiceState, ReasonsAreHeldOnce)
{
    ForegroundServiceState state;
    EXPECT_EQ(state.release(ForegroundReason::server), ForegroundAction::none);
    EXPECT_EQ(state.acquire(ForegroundReason::server), ForegroundAction::start);
    EXPECT_EQ(state.acquire(ForegroundReason::server), ForegroundAction::none);
    EXPECT_FALSE(state.isEmpty());
    EXPECT_EQ(state.release(ForegroundReason::server), ForegroundAction::stop);
    EXPECT_TRUE(state.isEmpty());
}

TEST(RealForegroundKeeper, TwoEngagesOneDisengageTurnsTheLockOff)
{
    ForegroundServiceState state;
    FakeWakeLock lock;
    RealForegroundKeeper keeper(ForegroundReason::server, &state, &lock);
    runTask(keeper.engage());
    runTask(keeper.engage());
    EXPECT_FALSE(state.isEmpty());
    runTask(keeper.disengage());
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(lock.disables, 1);
}

TEST(DBusWakeLock, InhibitsTheScreenSaverOnAPrivateBus)
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not available";
    ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }, std::chrono::seconds(5)));
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    {
        QDBusConnection serviceSide = QDBusConnection::connectToBus(address, QStringLiteral("fake-screensaver"));
        QDBusConnection clientSide = QDBusConnection::connectToBus(address, QStringLiteral("keeper"));
        QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        ASSERT_TRUE(serviceSide.isConnected());
        FakeScreenSaver fake;
        ASSERT_TRUE(serviceSide.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceSide.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        DBusWakeLock lock(clientSide, noBus);
        runTask(lock.enable());
        EXPECT_TRUE(lock.screenSaverInhibited());
        EXPECT_FALSE(lock.sleepInhibited()) << "no system bus: carries on without";
        runTask(lock.enable());
        runTask(lock.disable());
        EXPECT_FALSE(lock.screenSaverInhibited());
        EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("Inhibit Norvalin: A network speed test server is running"),
                                           QStringLiteral("UnInhibit 42")}));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("keeper"));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    bus.kill();
    bus.waitForFinished();
}

#include "foreground_keeper_test.moc"
