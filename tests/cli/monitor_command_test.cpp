// `norvalin monitor` as the real binary: its usage errors, the internet target refused
// without the agreement or once it is withdrawn, and a LAN session on loopback with its JSON lines, its metrics
// page, its stop by SIGTERM and the history it leaves.
#include "monitor/engine_runner.h"
#include "support/async.h"
#include "support/curl_runner.h"
#include "support/fake_speed_service.h"
#include "support/serve_process.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs norvalin to its end while this test's event loop keeps turning.
Finished runNorvalin(const QProcessEnvironment &env, const QStringList &args, std::chrono::milliseconds limit = 60s)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NORVALIN_BINARY), args);
    Finished f;
    if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, limit)) {
        p.kill();
        p.waitForFinished();
        return f;
    }
    f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.out = QString::fromUtf8(p.readAllStandardOutput());
    f.err = QString::fromUtf8(p.readAllStandardError());
    return f;
}

int metricsPort() { return 30000 + int(::getpid() % 1000) * 6; }

} // namespace

TEST(MonitorCommand, UsageErrors)
{
    QTemporaryDir home;
    const QProcessEnvironment env = isolatedEnvironment(home);
    struct Case {
        QStringList args;
        const char *says;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--interval"), QStringLiteral("5")}, "give --lan HOST[:PORT] or --internet"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2")}, "give --interval MINUTES"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2"), QStringLiteral("--interval"), QStringLiteral("0")}, "1 to 10080"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2:0"), QStringLiteral("--interval"), QStringLiteral("5")}, "not a host or host:port"},
        {{QStringLiteral("--lan"), QStringLiteral("no such host!"), QStringLiteral("--interval"), QStringLiteral("5")}, "not a host or host:port"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2"), QStringLiteral("--internet"), QStringLiteral("--interval"), QStringLiteral("5")}, "usage:"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2"), QStringLiteral("--interval"), QStringLiteral("5"), QStringLiteral("--metrics"), QStringLiteral("host.example:9464")}, "--metrics takes"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2"), QStringLiteral("--interval"), QStringLiteral("5"), QStringLiteral("--metrics"), QStringLiteral(":0")}, "--metrics takes"},
        {{QStringLiteral("--lan"), QStringLiteral("10.0.0.2"), QStringLiteral("--interval"), QStringLiteral("5"), QStringLiteral("--agree")}, "belong to --internet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Finished f = runNorvalin(env, QStringList{QStringLiteral("monitor")} + c.args);
        EXPECT_EQ(f.exitCode, 2);
        EXPECT_TRUE(f.err.contains(QString::fromUtf8(c.says))) << f.err.toStdString();
        EXPECT_TRUE(f.out.isEmpty());
    }
}

TEST(MonitorCommand, TheInternetIsNotAskedWithoutTheAgreement)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    QTemporaryDir home;
    const Finished f = runNorvalin(isolatedEnvironment(home),
                                   {QStringLiteral("monitor"), QStringLiteral("--internet"), QStringLiteral("--interval"),
                                    QStringLiteral("15"), QStringLiteral("--json"), QStringLiteral("--service"),
                                    service.baseUrl(), QStringLiteral("--ca-file"), testTlsFiles().ca});
    EXPECT_EQ(f.exitCode, 1);
    const auto out = nlohmann::json::parse(f.out.toStdString(), nullptr, false);
    ASSERT_TRUE(out.is_object()) << f.out.toStdString();
    EXPECT_EQ(out["error"], "This test was not run, and no data was sent. The internet test contacts Cloudflare, so "
                            "Norvalin needs your agreement first — open Internet Speed from the home screen to read "
                            "the notice and decide.");
    EXPECT_EQ(service.connections(), 0);
}

TEST(MonitorCommand, WithdrawingTheAgreementStopsTheNextInternetRun)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    service.setRefuse(FakeSpeedService::Path::Down, 503); // each run ends quickly, as a failure
    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    // Long enough for the withdrawal below to land between two runs.
    env.insert(QStringLiteral("NORVALIN_MONITOR_INTERVAL_SECONDS"), QStringLiteral("6"));
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.start(QStringLiteral(NORVALIN_BINARY),
                  {QStringLiteral("monitor"), QStringLiteral("--internet"), QStringLiteral("--agree"),
                   QStringLiteral("--interval"), QStringLiteral("15"), QStringLiteral("--json"), QStringLiteral("--service"),
                   service.baseUrl(), QStringLiteral("--ca-file"), testTlsFiles().ca});
    std::vector<nlohmann::json> lines;
    auto readLines = [&] {
        while (monitor.canReadLine()) {
            const auto line = nlohmann::json::parse(monitor.readLine().toStdString(), nullptr, false);
            if (line.is_object() && line.contains("event")) lines.push_back(line);
        }
    };
    ASSERT_TRUE(waitUntil([&] { readLines(); return !lines.empty() || monitor.state() == QProcess::NotRunning; }, 60s))
        << monitor.readAllStandardError().toStdString();
    ASSERT_FALSE(lines.empty()) << monitor.readAllStandardError().toStdString();
    EXPECT_GT(service.connections(), 0) << "the first run went to the service given";

    const Finished revoke = runNorvalin(env, {QStringLiteral("settings"), QStringLiteral("internet-test"), QStringLiteral("revoke")});
    ASSERT_EQ(revoke.exitCode, 0) << revoke.err.toStdString();
    const int before = service.connections();
    ASSERT_TRUE(waitUntil([&] { readLines(); return monitor.state() == QProcess::NotRunning; }, 60s));
    readLines();
    EXPECT_EQ(monitor.exitCode(), 1);
    EXPECT_EQ(service.connections(), before) << "nothing was sent after the withdrawal";
    ASSERT_GE(lines.size(), 2u);
    const nlohmann::json &refused = lines.at(lines.size() - 2);
    EXPECT_EQ(refused["event"], "run");
    EXPECT_EQ(refused["latest"]["error"], norvalin::monitorNoConsentText().toStdString());
    EXPECT_EQ(lines.back()["event"], "stopped");
    EXPECT_TRUE(QString::fromUtf8(monitor.readAllStandardError()).contains(QStringLiteral("withdrawn")));
}

TEST(MonitorCommand, LanSessionOnLoopbackWithMetricsUntilSigterm)
{
    QTemporaryDir serverHome;
    ServeProcess server(isolatedEnvironment(serverHome));
    ASSERT_NE(server.port, 0) << "norvalin serve did not start";

    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.insert(QStringLiteral("NORVALIN_MONITOR_INTERVAL_SECONDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("NORVALIN_MONITOR_LAN_WINDOW_MS"), QStringLiteral("400"));
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    const QString metrics = QStringLiteral("%1").arg(metricsPort());
    monitor.start(QStringLiteral(NORVALIN_BINARY),
                  {QStringLiteral("monitor"), QStringLiteral("--lan"), server.target(), QStringLiteral("--interval"),
                   QStringLiteral("60"), QStringLiteral("--json"), QStringLiteral("--metrics"), metrics});
    std::vector<nlohmann::json> lines;
    auto readLines = [&] {
        while (monitor.canReadLine()) lines.push_back(nlohmann::json::parse(monitor.readLine().toStdString(), nullptr, false));
    };
    ASSERT_TRUE(waitUntil([&] { readLines(); return lines.size() >= 2 || monitor.state() == QProcess::NotRunning; }, 60s))
        << monitor.readAllStandardError().toStdString();
    ASSERT_EQ(lines.size(), 2u) << monitor.readAllStandardError().toStdString();

    const nlohmann::json &first = lines.at(0);
    EXPECT_EQ(first["event"], "run");
    EXPECT_EQ(first["target"], server.target().toStdString());
    EXPECT_EQ(first["interval_seconds"], 1);
    EXPECT_EQ(first["runs"], 1);
    EXPECT_GT(first["latest"]["download_mbps"].get<double>(), 0);
    EXPECT_TRUE(first["latest"]["error"].is_null());
    EXPECT_EQ(first["assessment"]["runs_until_ready"], 7);
    EXPECT_EQ(first["progress"], "Building a baseline — 7 more runs before a regression can be flagged.");
    EXPECT_TRUE(first["alert"].is_null());
    EXPECT_EQ(lines.at(1)["runs"], 2);

    const CurlResult page = runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/metrics").arg(metrics)}));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    const QString text = QString::fromUtf8(page.body);
    const QString label = QStringLiteral("{target=\"%1\"}").arg(server.target());
    EXPECT_TRUE(text.contains(QStringLiteral("# TYPE norvalin_monitor_runs_total counter\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("norvalin_monitor_download_bits_per_second") + label + QLatin1Char(' ')));
    EXPECT_TRUE(text.contains(QStringLiteral("norvalin_monitor_failed_runs_total") + label + QStringLiteral(" 0\n")));
    EXPECT_EQ(runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/other").arg(metrics)})).status, 404);
    // Without a host the page is on loopback only.
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hltn"), QStringLiteral("sport = :%1").arg(metrics)});
    if (ss.waitForFinished(5000) && ss.exitCode() == 0) {
        const QString listening = QString::fromUtf8(ss.readAllStandardOutput()).simplified();
        EXPECT_TRUE(listening.contains(QStringLiteral(" 127.0.0.1:%1 ").arg(metrics))) << listening.toStdString();
    }

    ::kill(pid_t(monitor.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return monitor.state() == QProcess::NotRunning; }, 20s));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    readLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "stopped");
    const int runs = lines.back()["runs"];
    EXPECT_GE(runs, 2);

    const Finished history = runNorvalin(env, {QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(history.exitCode, 0);
    const auto stored = nlohmann::json::parse(history.out.toStdString());
    ASSERT_EQ(stored["peers"].size(), 1u);
    EXPECT_EQ(stored["peers"][0]["test_count"], runs);
    const auto latest = stored["peers"][0]["latest"];
    EXPECT_EQ(latest["peer_name"], server.target().toStdString());
    EXPECT_EQ(latest["peer_kind"], "app");
    EXPECT_EQ(latest["my_role"], "client");
    EXPECT_EQ(latest["direction"], "sent");

    // The exposition passes Prometheus's own linter (base units, help texts, types).
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) GTEST_SKIP() << "promtool is not installed (Debian package prometheus): the page was not linted";
    QProcess lint;
    lint.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(lint.waitForStarted(5000));
    lint.write(page.body);
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardOutput().toStdString() << lint.readAllStandardError().toStdString();
}
