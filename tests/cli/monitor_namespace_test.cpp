// Scheduled monitoring over a real link: `norvalin serve` in one network namespace,
// `norvalin monitor --lan` in another, joined by a veth pair shaped with tbf to 200 Mbit/s.
// After the baseline runs the link is cut to a quarter of that: exactly one alert follows,
// none comes before, and the history holds every run.
#include "support/async.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QString kServerAddress = QStringLiteral("192.168.79.1");

int run(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(args.first(), args.mid(1));
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Two namespaces joined by a veth pair named lan0 on both sides; both go with the object.
struct Lab {
    QString server = QStringLiteral("nvmon%1a").arg(::getpid());
    QString client = QStringLiteral("nvmon%1b").arg(::getpid());
    QString failure;

    bool step(const QStringList &args)
    {
        QString output;
        if (run(args, &output) == 0) return true;
        if (failure.isEmpty()) failure = args.join(u' ') + QStringLiteral(": ") + output.trimmed();
        return false;
    }
    bool ip(const QString &ns, const QStringList &args)
    {
        return step(QStringList{QStringLiteral("ip"), QStringLiteral("-n"), ns} + args);
    }
    // tbf on both ends' egress, so download and upload are both shaped.
    bool shape(const char *verb, const char *rate, const char *burst)
    {
        bool ok = true;
        for (const QString &ns : {server, client}) {
            ok = step({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("tc"),
                       QStringLiteral("qdisc"), QLatin1String(verb), QStringLiteral("dev"), QStringLiteral("lan0"),
                       QStringLiteral("root"), QStringLiteral("tbf"), QStringLiteral("rate"), QLatin1String(rate),
                       QStringLiteral("burst"), QLatin1String(burst), QStringLiteral("latency"), QStringLiteral("50ms")}) && ok;
        }
        return ok;
    }

    bool up()
    {
        return step({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), server}) &&
               step({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), client}) &&
               ip(server, {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("lan0"), QStringLiteral("type"),
                           QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("lan0"),
                           QStringLiteral("netns"), client}) &&
               ip(server, {QStringLiteral("addr"), QStringLiteral("add"), kServerAddress + QStringLiteral("/24"),
                           QStringLiteral("dev"), QStringLiteral("lan0")}) &&
               ip(client, {QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("192.168.79.2/24"),
                           QStringLiteral("dev"), QStringLiteral("lan0")}) &&
               ip(server, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}) &&
               ip(client, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}) &&
               ip(server, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan0"), QStringLiteral("up")}) &&
               ip(client, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan0"), QStringLiteral("up")}) &&
               shape("add", "200mbit", "256kb");
    }
    ~Lab()
    {
        for (const QString &ns : {server, client}) run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), ns});
    }
};

struct Host {
    QString ns;
    QTemporaryDir home;

    QStringList command(const QStringList &args, const QStringList &extraEnv = {}) const
    {
        return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("env"),
                           QStringLiteral("XDG_DATA_HOME=") + home.filePath(QStringLiteral("data")),
                           QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral("config")),
                           QStringLiteral("HOME=") + home.path(),
                           // Nothing reaches the machine's own buses (and so its mDNS).
                           QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/norvalin-test-bus"),
                           QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/norvalin-test-bus")} +
               extraEnv + QStringList{QStringLiteral(NORVALIN_BINARY)} + args;
    }
};

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning) return;
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

TEST(MonitorAcrossNamespaces, AQuarterOfTheRateRaisesExactlyOneAlert)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces";
    QString probe;
    if (run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("list")}, &probe) != 0) {
        GTEST_SKIP() << "`ip netns` does not work here: " << probe.trimmed().toStdString();
    }
    Lab lab;
    ASSERT_TRUE(lab.up()) << lab.failure.toStdString();
    Host server{lab.server, {}};
    Host client{lab.client, {}};

    QProcess serve;
    serve.start(QStringLiteral("ip"), server.command({QStringLiteral("serve"), QStringLiteral("--json")}));
    ASSERT_TRUE(waitUntil([&] { return serve.canReadLine(); }, 15s)) << serve.readAllStandardError().toStdString();
    const auto listening = nlohmann::json::parse(serve.readLine().toStdString());
    ASSERT_EQ(listening["port"], 52520);

    QProcess monitor;
    monitor.start(QStringLiteral("ip"),
                  client.command({QStringLiteral("monitor"), QStringLiteral("--lan"), kServerAddress, QStringLiteral("--interval"),
                                  QStringLiteral("5"), QStringLiteral("--json")},
                                 {QStringLiteral("NORVALIN_MONITOR_INTERVAL_SECONDS=1"),
                                  QStringLiteral("NORVALIN_MONITOR_LAN_WINDOW_MS=1500")}));
    std::vector<nlohmann::json> runs;
    nlohmann::json stopped;
    auto readLines = [&] {
        while (monitor.canReadLine()) {
            const auto line = nlohmann::json::parse(monitor.readLine().toStdString(), nullptr, false);
            if (line.is_object() && line.value("event", "") == "run") runs.push_back(line);
            if (line.is_object() && line.value("event", "") == "stopped") stopped = line;
        }
    };
    auto waitForRuns = [&](size_t count) {
        return waitUntil([&] { readLines(); return runs.size() >= count || monitor.state() == QProcess::NotRunning; }, 60s) &&
               runs.size() >= count;
    };

    // Five baseline runs at 200 Mbit/s; the next run begins a second after the fifth ends.
    constexpr size_t kBaseline = 5;
    const bool baselineDone = waitForRuns(kBaseline);
    if (baselineDone) {
        EXPECT_TRUE(lab.shape("change", "50mbit", "64kb")) << lab.failure.toStdString();
    }
    const bool streakDone = baselineDone && waitForRuns(kBaseline + 4);
    stop(monitor);
    stop(serve);
    readLines();
    ASSERT_TRUE(streakDone) << runs.size() << " runs; " << monitor.readAllStandardError().toStdString();
    EXPECT_EQ(monitor.exitCode(), 0);

    std::cout << "downloads (Mbit/s):";
    for (const auto &r : runs) std::cout << ' ' << r["latest"]["download_mbps"].dump();
    std::cout << std::endl;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(runs[i]["latest"]["error"].is_null()) << runs[i]["latest"].dump();
    }
    const double baseline = runs.at(kBaseline)["assessment"]["baseline_mbps"].get<double>();
    EXPECT_GT(baseline, 100) << "shaped to 200 Mbit/s";
    EXPECT_LT(baseline, 220);
    std::vector<size_t> alerted;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i]["new_alert"].get<bool>()) alerted.push_back(i + 1);
    }
    ASSERT_EQ(alerted, std::vector<size_t>{kBaseline + 3}) << "one alert, at the third slow run";
    const auto alert = runs.at(kBaseline + 2)["alert"];
    EXPECT_EQ(alert["runs_below"], 3);
    EXPECT_LT(alert["latest_mbps"].get<double>(), 60);
    EXPECT_GT(alert["drop_percent"].get<double>(), 60);
    EXPECT_EQ(alert["title"], "Norvalin: 192.168.79.1:52520 has slowed");
    ASSERT_TRUE(stopped.is_object());
    const int total = stopped["runs"];
    EXPECT_GE(total, int(kBaseline + 4));

    QProcess history;
    history.start(QStringLiteral("ip"), client.command({QStringLiteral("history"), QStringLiteral("--json")}));
    ASSERT_TRUE(history.waitForFinished(30000));
    const auto stored = nlohmann::json::parse(history.readAllStandardOutput().toStdString());
    ASSERT_EQ(stored["peers"].size(), 1u);
    EXPECT_EQ(stored["peers"][0]["peer_name"], "192.168.79.1:52520");
    EXPECT_EQ(stored["peers"][0]["test_count"], total) << "every run is stored";
    EXPECT_EQ(stored["peers"][0]["latest"]["network_id"], "192.168.79.0/24");
}
