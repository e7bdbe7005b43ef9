// `norvalin test` as a user runs it: wrong usage, a server that is not there, a whole
// test with the default settings against `norvalin serve`, Ctrl-C, and the live line it
// shares with `norvalin internet`.
#include "cli/output.h"
#include "support/async.h"
#include "support/raw_sqlite.h"
#include "support/serve_process.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace norvalin::test;
using namespace std::chrono_literals;
using norvalin::SpeedSeries;

namespace {

// Config and data of the commands go to a directory of this test process.
const QTemporaryDir &isolatedHome()
{
    static QTemporaryDir home;
    return home;
}
QProcessEnvironment isolated() { return isolatedEnvironment(isolatedHome()); }

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished runNorvalin(const QStringList &args, std::chrono::milliseconds limit = 20s)
{
    QProcess process;
    process.setProcessEnvironment(isolated());
    process.start(QStringLiteral(NORVALIN_BINARY), args);
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "norvalin " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace

TEST(TestCommand, LiveLineShowsThePhaseItsFigureAndTheRunsFraction)
{
    using norvalin::SpeedPhase;
    using norvalin::cli::liveTestLine;
    struct Case {
        SpeedPhase phase;
        double fraction;
        bool withPing;
        const char *line;
    } cases[] = {
        {SpeedPhase::ping, 0.25, false, "ping            12.31 ms  [######------------------]  25%"},
        {SpeedPhase::download, 0.5, false, "download    940.5 Mbit/s  [############------------]  50%"},
        {SpeedPhase::upload, 1.0, true, "upload      310.0 Mbit/s  ping 12.3 ms  [########################] 100%"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(liveTestLine(c.phase, c.fraction, 12.3125, 940.5, 310.0, c.withPing).toStdString(), c.line);
    }
}

TEST(TestCommand, TheTerminalChartDrawsEachDirectionAcrossTheRun)
{
    using norvalin::cli::rateChartLines;
    EXPECT_TRUE(rateChartLines(SpeedSeries{}).isEmpty());
    SpeedSeries series;
    series.download.start = 1000ms;
    for (int i = 1; i <= 10; ++i) series.download.add(std::chrono::milliseconds(1000 + 100 * i), i <= 5 ? 1'250'000 : 625'000);
    series.upload.start = 2000ms;
    for (int i = 1; i <= 10; ++i) series.upload.add(std::chrono::milliseconds(2000 + 100 * i), 312'500);
    const QStringList lines = rateChartLines(series, 20, 4);
    ASSERT_EQ(lines.size(), 1 + 4 + 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Rate over time (D download, U upload), top 104.0 Mbit/s"));
    // Full height while the download ran at its peak, half after; the upload a quarter.
    EXPECT_EQ(lines[1], QStringLiteral("|DDDDD               "));
    EXPECT_EQ(lines[2], QStringLiteral("|DDDDD               "));
    EXPECT_EQ(lines[3], QStringLiteral("|DDDDDDDDDD          "));
    EXPECT_EQ(lines[4], QStringLiteral("|DDDDDDDDDDUUUUUUUUUU"));
    EXPECT_EQ(lines[5], QStringLiteral("+--------------------"));
    EXPECT_EQ(lines[6], QStringLiteral(" 0 s%1 2.0 s").arg(QString(11, QLatin1Char(' '))));

    // A tick that came late makes one long point: the columns it covers are drawn, not left
    // as if nothing had moved.
    SpeedSeries late;
    late.download.start = 0ms;
    late.download.add(100ms, 1'250'000);
    late.download.add(900ms, 10'000'000);
    late.download.add(1000ms, 1'250'000);
    const QStringList gapless = rateChartLines(late, 10, 2);
    ASSERT_EQ(gapless.size(), 1 + 2 + 2) << gapless.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gapless[1], QStringLiteral("|DDDDDDDDDD"));
    EXPECT_EQ(gapless[2], QStringLiteral("|DDDDDDDDDD"));
}

TEST(TestCommand, WrongUsageExitsWithTwo)
{
    const QStringList cases[] = {
        {QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("--fast"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("127.0.0.1:0")},
        {QStringLiteral("127.0.0.1:65536")},
        {QStringLiteral("127.0.0.1:")},
        {QStringLiteral("127.0.0.1:http")},
        {QStringLiteral("[::1")},
        {QStringLiteral("[::1]x")},
        {QStringLiteral("bad host")},
        {QStringLiteral("host/path")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Finished f = runNorvalin(QStringList{QStringLiteral("test")} + args);
        EXPECT_EQ(f.exitCode, 2);
        EXPECT_TRUE(f.out.isEmpty());
        EXPECT_TRUE(f.err.contains("usage: norvalin test [HOST[:PORT]] [--json]")) << f.err.toStdString();
    }
}

TEST(TestCommand, NothingListeningIsAnErrorInThePingPhase)
{
    const int port = closedPort();
    const Finished f = runNorvalin({QStringLiteral("test"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--json")});
    EXPECT_EQ(f.exitCode, 1);
    const auto out = nlohmann::ordered_json::parse(f.out.toStdString());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.begin().key(), "error");
    EXPECT_EQ(out["failed_phase"], "ping");
    // The server's identity check fails first, and says so in the user's words.
    EXPECT_EQ(out["error"], "Nothing answered at that address. Check the other device is still on its Start Server "
                            "screen, and that both devices are on the same Wi-Fi.");
    EXPECT_TRUE(f.err.contains("Nothing answered at that address.")) << f.err.toStdString();
}

TEST(TestCommand, WithoutAHostItNeedsDiscovery)
{
    const Finished f = runNorvalin({QStringLiteral("test")});
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_TRUE(f.err.contains("cannot look for servers")) << f.err.toStdString();
}

// The engine's real settings, end to end: 11 probes, 1.5 s + 12 s each way.
TEST(TestCommand, MeasuresTheServeCommandWithTheDefaultSettings)
{
    ServeProcess server{isolated()};
    ASSERT_GT(server.port, 0);
    const Finished f = runNorvalin({QStringLiteral("test"), server.target(), QStringLiteral("--json")}, 90s);
    ASSERT_EQ(f.exitCode, 0) << f.err.toStdString();
    const auto out = nlohmann::ordered_json::parse(f.out.toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"download_mbps", "upload_mbps", "ping_ms", "jitter_ms", "server",
                                              "processor_limited", "processor_note", "latency_under_load", "bloat_ms",
                                              "grade", "responsiveness_rpm", "samples"}));
    // The LAN's own latency under load, and the series it came from.
    for (const char *median : {"idle_ms", "download_ms", "upload_ms"}) {
        EXPECT_TRUE(out["latency_under_load"][median].is_number()) << median << " " << out.dump();
    }
    EXPECT_TRUE(out["grade"].is_string());
    EXPECT_GT(out["samples"]["download"]["points"].size(), 50u);
    EXPECT_GT(out["samples"]["upload"]["points"].size(), 50u);
    EXPECT_GE(out["samples"]["latency"].size(), 10u + 2 * 10);
    // Over loopback a processor is the limit, whichever it was: the note says so when either was.
    const bool limited = out["processor_limited"]["this_device"].get<bool>() || out["processor_limited"]["peer"].get<bool>();
    EXPECT_EQ(out["processor_note"].is_string(), limited) << out.dump();
    // Loopback on this machine carries gigabits even in a sanitizer build.
    EXPECT_GT(out["download_mbps"].get<double>(), 500.0);
    EXPECT_GT(out["upload_mbps"].get<double>(), 500.0);
    EXPECT_GT(out["ping_ms"].get<double>(), 0.0);
    EXPECT_LT(out["ping_ms"].get<double>(), 50.0);
    EXPECT_GE(out["jitter_ms"].get<double>(), 0.0);
    EXPECT_EQ(out["server"], (nlohmann::ordered_json{{"host", "127.0.0.1"}, {"port", server.port}}));

    // Both sides stored it: the client's "sent" row and the server's "received" one (they
    // share one data directory here), and the server printed the posted result.
    const Finished history = runNorvalin({QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    const auto stored = nlohmann::json::parse(history.out.toStdString());
    ASSERT_EQ(stored["peers"].size(), 1u);
    EXPECT_EQ(stored["peers"][0]["test_count"], 2);
    waitUntil([&] { return server.process.canReadLine(); }, 5s);
    const auto event = nlohmann::json::parse(server.process.readLine().toStdString(), nullptr, false);
    EXPECT_EQ(event.value("event", ""), "testing");

    // The same four figures everywhere, each in its own place: what the client printed,
    // what the server printed on receiving the post, and both stored rows.
    const nlohmann::json result = server.next("result");
    ASSERT_TRUE(result.is_object());
    const std::pair<const char *, const char *> figures[] = {
        {"download_mbps", "dl_mbps"}, {"upload_mbps", "ul_mbps"}, {"ping_ms", "ping_ms"}, {"jitter_ms", "jitter_ms"}};
    for (const auto &[printed, wire] : figures) {
        SCOPED_TRACE(printed);
        EXPECT_EQ(result[wire].get<double>(), out[printed].get<double>());
    }
    RawSqlite db(isolatedHome().filePath(QStringLiteral("data/norvalin/norvalin_history.db")));
    // The client's row keeps its series; the one the server wrote has none.
    for (const auto &[direction, kept] : {std::pair{"sent", true}, std::pair{"received", false}}) {
        SCOPED_TRACE(direction);
        const std::string id = db.value(std::string("SELECT id FROM results WHERE direction = '") + direction + "'");
        const Finished one = runNorvalin({QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("--samples"),
                                          QStringLiteral("lan:") + QString::fromStdString(id)});
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        const auto doc = nlohmann::ordered_json::parse(one.out.toStdString());
        EXPECT_EQ(doc["result"]["direction"], direction);
        EXPECT_EQ(doc["samples"].is_object(), kept);
        if (kept) {
            EXPECT_EQ(doc["samples"], out["samples"]);
        }
    }
    const auto rows = db.rows("SELECT direction, printf('%.17g', dl_mbps), printf('%.17g', ul_mbps), "
                              "printf('%.17g', ping_ms), printf('%.17g', jitter_ms) FROM results ORDER BY direction");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto &row : rows) {
        SCOPED_TRACE(row[0].value_or("?"));
        for (size_t i = 0; i < std::size(figures); ++i) {
            SCOPED_TRACE(figures[i].first);
            // SQLite writes a REAL as text with about 16 digits: equal up to that.
            const double client = out[figures[i].first].get<double>();
            EXPECT_NEAR(std::stod(row[i + 1].value_or("nan")), client, 1e-12 * std::abs(client));
        }
    }
}

TEST(TestCommand, CtrlCCancelsCleanly)
{
    ServeProcess server{isolated()};
    ASSERT_GT(server.port, 0);
    QProcess test;
    test.setProcessEnvironment(isolated());
    test.start(QStringLiteral(NORVALIN_BINARY), {QStringLiteral("test"), server.target()});
    // The server says so once the test holds it; a moment later the run is well under way.
    ASSERT_FALSE(server.next("testing").is_null());
    waitUntil([] { return false; }, 500ms);
    ::kill(pid_t(test.processId()), SIGINT);
    ASSERT_TRUE(waitUntil([&] { return test.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(test.exitCode(), 1);
    EXPECT_TRUE(test.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(test.readAllStandardError().contains("norvalin test: cancelled"));
}
