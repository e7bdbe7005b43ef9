#include "support/async.h"
#include "support/curl_runner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int portBase()
{
    static const int base = 22000 + int(::getpid() % 1000) * 6; // below the ephemeral range
    return base;
}

struct ServeProcess {
    QTemporaryDir home;
    QProcess process;
    explicit ServeProcess(QStringList args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        // Never announce on the machine's real interfaces from a test.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/norvalin-test-bus"));
        env.insert(QStringLiteral("NORVALIN_SERVER_FIRST_PORT"), QString::number(portBase()));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(NORVALIN_BINARY), QStringList{QStringLiteral("serve")} + args);
    }
    QByteArray nextLine(std::chrono::milliseconds limit = 10s)
    {
        waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, limit);
        return process.readLine().trimmed();
    }
};

QString at(const char *path) { return QStringLiteral("http://127.0.0.1:%1/%2").arg(portBase()).arg(QLatin1String(path)); }

const QString kResult = QStringLiteral(R"({"device_name":"Laptop","dl_mbps":940.5,"ul_mbps":310,"ping_ms":0.42,"jitter_ms":0.05,"client_kind":"app"})");

} // namespace

TEST(ServeCommand, JsonEventsAndCleanStop)
{
    ServeProcess serve({QStringLiteral("--json"), QStringLiteral("--name"), QStringLiteral("Lab box")});
    const auto listening = nlohmann::json::parse(serve.nextLine().toStdString());
    EXPECT_EQ(listening["event"], "listening");
    EXPECT_EQ(listening["port"], portBase());
    EXPECT_TRUE(QString::fromStdString(listening["url"]).endsWith(QStringLiteral(":%1").arg(portBase())));

    const CurlResult info = runTask(runCurl({at("api/info")}));
    EXPECT_EQ(nlohmann::json::parse(info.body.toStdString())["name"], "Lab box");

    runTask(runCurl({QStringLiteral("-H"), QStringLiteral("content-type: application/json"), QStringLiteral("-d"), kResult, at("api/result")}));
    EXPECT_EQ(serve.nextLine().toStdString(), R"({"event":"result","device_name":"Laptop","dl_mbps":940.5,"ul_mbps":310.0,"ping_ms":0.42,"jitter_ms":0.05,"client_kind":"app","peer_address":"127.0.0.1"})");

    // A download in progress is cut at once when the server stops.
    QProcess download;
    download.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                            QStringLiteral("--limit-rate"), QStringLiteral("20M"), at("api/garbage?ckSize=1024")});
    waitUntil([] { return false; }, 500ms);
    ::kill(pid_t(serve.process.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return serve.process.state() == QProcess::NotRunning; }, 5s));
    EXPECT_EQ(serve.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.process.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return download.state() == QProcess::NotRunning; }, 5s));
}

TEST(ServeCommand, TextLinesAndSigint)
{
    ServeProcess serve({});
    const QByteArray first = serve.nextLine();
    EXPECT_TRUE(first.startsWith("Serving on http://")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(":" + QByteArray::number(portBase()))) << first.toStdString();
    runTask(runCurl({QStringLiteral("-d"), kResult, at("api/result")}));
    const QByteArray line = serve.nextLine();
    EXPECT_TRUE(line.startsWith("Result from 127.0.0.1: Laptop (app)")) << line.toStdString();
    EXPECT_TRUE(line.contains("940.5")) << line.toStdString();
    ::kill(pid_t(serve.process.processId()), SIGINT);
    ASSERT_TRUE(waitUntil([&] { return serve.process.state() == QProcess::NotRunning; }, 5s));
    EXPECT_EQ(serve.process.exitCode(), 0);
}

TEST(ServeCommand, WrongUsage)
{
    QProcess process;
    process.start(QStringLiteral(NORVALIN_BINARY), {QStringLiteral("serve"), QStringLiteral("--bogus")});
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(process.exitCode(), 2);
}
