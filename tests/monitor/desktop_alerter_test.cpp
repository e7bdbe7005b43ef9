// Alerts as desktop notifications, against a notification service of our own on a private
// session bus (never the machine's), and the quiet fallback when nothing owns the name.
#include "monitor/desktop_monitor_alerter.h"
#include "monitor/monitor_copy.h"
#include "private_bus.h"
#include "support/async.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;

namespace notifyfake {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };
    std::vector<Call> calls;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return uint(calls.size()) + 41;
    }
};

} // namespace notifyfake

using notifyfake::FakeNotifications;

namespace {

class DesktopAlerterTest : public test::PrivateBusTest {
protected:
    void publish()
    {
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_fake,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    static MonitorAlert lanAlert()
    {
        return MonitorAlert{QDateTime::currentDateTime(), MonitorTarget::lanPeer(QStringLiteral("192.168.1.20"), 52520),
                            100, 60, 3};
    }

    FakeNotifications m_fake;
};

} // namespace

TEST_F(DesktopAlerterTest, AnAlertIsOneNotifyCallWithTheAlertsWords)
{
    publish();
    DesktopMonitorAlerter alerter(*m_client);
    const MonitorAlert alert = lanAlert();
    test::runTask(alerter.alert(alert), 10s);
    ASSERT_TRUE(test::waitUntil([&] { return !m_fake.calls.empty(); }, 5s));
    ASSERT_EQ(m_fake.calls.size(), 1u);
    const FakeNotifications::Call &call = m_fake.calls.front();
    EXPECT_EQ(call.appName, QStringLiteral("Norvalin"));
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.appIcon, QStringLiteral("org.norvalin.Norvalin"));
    EXPECT_EQ(call.summary, QStringLiteral("Norvalin: 192.168.1.20:52520 has slowed"));
    EXPECT_EQ(call.summary, monitorAlertTitle(alert));
    EXPECT_EQ(call.body, monitorAlertBody(alert));
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.expireTimeout, -1);
    EXPECT_FALSE(alerter.hasFallenBack());

    test::runTask(alerter.alert(alert), 10s);
    EXPECT_TRUE(test::waitUntil([&] { return m_fake.calls.size() == 2; }, 5s));
}

TEST_F(DesktopAlerterTest, WithoutAServiceItLogsOnceAndGoesQuiet)
{
    DesktopMonitorAlerter alerter(*m_client);
    int warnings = 0;
    static int *counter = nullptr;
    counter = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("DesktopMonitorAlerter: desktop notification failed: "))) {
            ++*counter;
        }
    });
    test::runTask(alerter.alert(lanAlert()), 10s); // completes: a failure is not the scheduler's
    test::runTask(alerter.alert(lanAlert()), 10s);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(alerter.hasFallenBack());
    EXPECT_EQ(warnings, 1);

    // A service that appears later is not asked by this alerter: it has fallen back.
    publish();
    test::runTask(alerter.alert(lanAlert()), 10s);
    QTest::qWait(50);
    EXPECT_TRUE(m_fake.calls.empty());
}

#include "desktop_alerter_test.moc"
