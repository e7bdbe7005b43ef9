// NetworkManager's side played by objects on a private bus of our own dbus-daemon.
#include "platform/network_manager.h"
#include "support/async.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;
using norvalin::test::runTask;
using K = ConnectionKind;

namespace nmfake {

class FakeNmRoot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QList<QDBusObjectPath> ActiveConnections READ activeConnections)
public:
    QList<QDBusObjectPath> active;
    QList<QDBusObjectPath> activeConnections() const { return active; }
};

class FakeActiveConnection : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Connection.Active")
    Q_PROPERTY(QString Type READ type)
    Q_PROPERTY(QList<QDBusObjectPath> Devices READ devices)
public:
    QString connectionType;
    QList<QDBusObjectPath> deviceList;
    QString type() const { return connectionType; }
    QList<QDBusObjectPath> devices() const { return deviceList; }
};

class FakeDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(QString Interface READ interfaceName)
public:
    QString name;
    QString interfaceName() const { return name; }
};

// Takes every call and never answers.
class SilentObject : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

} // namespace nmfake

using namespace nmfake;

namespace {

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(test::waitUntil([&] { return m_daemon.canReadLine(); }, 5s));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("nm-service")));
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("nm-client")));
        ASSERT_TRUE(m_service->isConnected());
        ASSERT_TRUE(m_client->isConnected());
    }

    void TearDown() override
    {
        m_service.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("nm-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nm-client"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    // Publishes the active connections, each a type and its devices' interface names.
    void publish(const QList<std::pair<QString, QStringList>> &connections)
    {
        int device = 0;
        for (int i = 0; i < connections.size(); ++i) {
            auto *active = new FakeActiveConnection;
            active->setParent(&m_objects);
            active->connectionType = connections[i].first;
            for (const QString &name : connections[i].second) {
                auto *dev = new FakeDevice;
                dev->setParent(&m_objects);
                dev->name = name;
                const QString path = QStringLiteral("/org/freedesktop/NetworkManager/Devices/%1").arg(++device);
                m_service->registerObject(path, dev, QDBusConnection::ExportAllProperties);
                active->deviceList.append(QDBusObjectPath(path));
            }
            const QString path = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1").arg(i + 1);
            m_service->registerObject(path, active, QDBusConnection::ExportAllProperties);
            m_root.active.append(QDBusObjectPath(path));
        }
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &m_root,
                                              QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.NetworkManager")));
    }

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_service;
    std::unique_ptr<QDBusConnection> m_client;
    QObject m_objects;
    FakeNmRoot m_root;
};

} // namespace

TEST_F(PrivateBus, ActiveConnectionsOnThisMachinesInterfaces)
{
    // "lo" exists in every network namespace; "nosuch0" stands for an interface of another one.
    publish({{QStringLiteral("802-3-ethernet"), {QStringLiteral("nosuch0")}},
             {QStringLiteral("802-11-wireless"), {QStringLiteral("lo")}},
             {QStringLiteral("gsm"), {QStringLiteral("lo")}},
             {QStringLiteral("vpn"), {QStringLiteral("lo")}},
             {QStringLiteral("bridge"), {}}});
    const auto kinds = runTask(networkManagerConnectionKinds(*m_client, 2s));
    ASSERT_TRUE(kinds.has_value());
    EXPECT_EQ(*kinds, (QList<ConnectionKind>{K::wifi, K::mobile, K::other}));
    EXPECT_EQ(networkTypeForKinds(*kinds), QStringLiteral("wifi"));
}

TEST_F(PrivateBus, NoActiveConnectionIsAnEmptyAnswer)
{
    publish({});
    const auto kinds = runTask(networkManagerConnectionKinds(*m_client, 2s));
    ASSERT_TRUE(kinds.has_value());
    EXPECT_TRUE(kinds->isEmpty());
}

TEST_F(PrivateBus, NotRunningGivesNothing)
{
    EXPECT_FALSE(runTask(networkManagerConnectionKinds(*m_client, 2s)).has_value());
    EXPECT_FALSE(runTask(networkManagerConnectionKinds(QDBusConnection(QStringLiteral("never-connected")), 2s)).has_value());
}

TEST_F(PrivateBus, SilentServiceIsGivenUpAtTheLimit)
{
    SilentObject silent;
    ASSERT_TRUE(m_service->registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"), &silent));
    ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.NetworkManager")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(networkManagerConnectionKinds(*m_client, 300ms)).has_value());
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(NetworkManagerTypes, ConnectionTypes)
{
    EXPECT_EQ(connectionKindForNmType(QStringLiteral("802-3-ethernet")), K::ethernet);
    EXPECT_EQ(connectionKindForNmType(QStringLiteral("802-11-wireless")), K::wifi);
    EXPECT_EQ(connectionKindForNmType(QStringLiteral("gsm")), K::mobile);
    EXPECT_EQ(connectionKindForNmType(QStringLiteral("cdma")), K::mobile);
    for (const char *other : {"vpn", "wireguard", "bluetooth", "loopback", "tun", ""}) {
        EXPECT_EQ(connectionKindForNmType(QString::fromLatin1(other)), K::other) << other;
    }
}

#include "network_manager_test.moc"
