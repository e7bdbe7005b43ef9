// The whole LAN test across two lab hosts in network namespaces, each with its own
// avahi-daemon (scripts/mdns-lab): the client finds the server by mDNS, measures it, and
// both keep the result.
#include "support/async.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QString kLab = QStringLiteral(NORVALIN_SOURCE_DIR "/scripts/mdns-lab");

struct LabHost {
    QString name;
    QTemporaryDir home;

    QStringList command(const QStringList &args) const
    {
        return QStringList{QStringLiteral("exec"), name, QStringLiteral("env"),
                           QStringLiteral("XDG_DATA_HOME=") + home.filePath(QStringLiteral("data")),
                           QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral("config")),
                           QStringLiteral(NORVALIN_BINARY)} + args;
    }
    // Runs norvalin on this host to its end; gives exit code and stdout.
    std::pair<int, QByteArray> run(const QStringList &args, std::chrono::milliseconds limit = 20s) const
    {
        QProcess process;
        process.start(kLab, command(args));
        waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        const QByteArray err = process.readAllStandardError();
        if (process.exitCode() != 0) std::cerr << err.toStdString();
        return {process.exitCode(), process.readAllStandardOutput()};
    }
};

} // namespace

TEST(LanAcrossNamespaces, FoundByMdnsMeasuredAndStoredOnBothSides)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces";
    if (!QFile::exists(QStringLiteral("/usr/sbin/avahi-daemon"))) GTEST_SKIP() << "avahi-daemon is not installed";
    const QString lab = QStringLiteral("nve%1").arg(::getpid() % 100000);
    ASSERT_EQ(QProcess::execute(kLab, {QStringLiteral("up"), lab}), 0);
    struct Down {
        QString lab;
        ~Down() { QProcess::execute(kLab, {QStringLiteral("down"), lab}); }
    } down{lab};
    LabHost server{lab + QStringLiteral("-a"), {}};
    LabHost client{lab + QStringLiteral("-b"), {}};

    ASSERT_EQ(client.run({QStringLiteral("settings"), QStringLiteral("name"), QStringLiteral("Lab client")}).first, 0);
    QProcess serve;
    serve.start(kLab, server.command({QStringLiteral("serve"), QStringLiteral("--json"), QStringLiteral("--name"), QStringLiteral("Lab server")}));
    ASSERT_TRUE(waitUntil([&] { return serve.canReadLine(); }, 15s)) << serve.readAllStandardError().toStdString();
    const auto listening = nlohmann::json::parse(serve.readLine().toStdString());
    EXPECT_EQ(listening["url"], "http://192.168.77.1:52520");

    const auto [found, discovered] = client.run({QStringLiteral("discover"), QStringLiteral("--json")});
    ASSERT_EQ(found, 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(discovered.toStdString())["servers"].dump(),
              R"([{"name":"Lab server","model":"linux","host":"192.168.77.1","port":52520,"base_url":"http://192.168.77.1:52520"}])");

    const auto [tested, result] = client.run({QStringLiteral("test"), QStringLiteral("--json")}, 90s);
    ASSERT_EQ(tested, 0);
    const auto figures = nlohmann::json::parse(result.toStdString());
    EXPECT_GT(figures["download_mbps"].get<double>(), 0.0);
    EXPECT_EQ(figures["server"]["host"], "192.168.77.1");

    ::kill(pid_t(serve.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return serve.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(serve.exitCode(), 0);

    const auto clientHistory = nlohmann::json::parse(client.run({QStringLiteral("history"), QStringLiteral("--json")}).second.toStdString());
    ASSERT_EQ(clientHistory["peers"].size(), 1u);
    const auto sent = clientHistory["peers"][0]["latest"];
    EXPECT_EQ(sent["direction"], "sent");
    EXPECT_EQ(sent["peer_name"], "Lab server");
    EXPECT_EQ(sent["my_role"], "client");
    EXPECT_EQ(sent["same_host"], false);
    EXPECT_EQ(clientHistory["peers"][0]["test_count"], 1);

    const auto serverHistory = nlohmann::json::parse(server.run({QStringLiteral("history"), QStringLiteral("--json")}).second.toStdString());
    ASSERT_EQ(serverHistory["peers"].size(), 1u);
    const auto received = serverHistory["peers"][0]["latest"];
    EXPECT_EQ(received["direction"], "received");
    EXPECT_EQ(received["peer_kind"], "app");
    EXPECT_EQ(received["peer_name"], "Lab client");
    EXPECT_EQ(received["network_id"], "192.168.77.0/24");
}
