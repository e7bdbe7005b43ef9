#pragma once
// A D-Bus daemon of the test's own with two connections to it: one for the fake service the
// test stands up, one for the code under test. The machine's buses are never touched.
#include "support/async.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace norvalin::test {

class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace std::chrono_literals;
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return m_daemon.canReadLine(); }, 5s));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, kServiceName));
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, kClientName));
        ASSERT_TRUE(m_service->isConnected());
        ASSERT_TRUE(m_client->isConnected());
    }

    void TearDown() override
    {
        m_service.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(kServiceName);
        QDBusConnection::disconnectFromBus(kClientName);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    inline static const QString kServiceName = QStringLiteral("private-bus-service");
    inline static const QString kClientName = QStringLiteral("private-bus-client");
    QProcess m_daemon;
    QString m_address;                          // where the bus listens
    std::unique_ptr<QDBusConnection> m_service; // the fake service's side
    std::unique_ptr<QDBusConnection> m_client;  // the side of the code under test
};

} // namespace norvalin::test
