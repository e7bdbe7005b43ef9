// Peers that vanish mid-test: a tester killed while it uploads, a server killed while it is
// downloaded from, and (in network namespaces, root only) the link cut in either phase.
// Whoever stays must end or recover within its limits and keep what it had stored.
#include "fault_lab.h"

#include <QFile>
#include <unistd.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kUploading = 4 * 1024 * 1024; // acknowledged bytes that mean the upload runs

QStringList testArgs(const QString &target)
{
    return {QStringLiteral("test"), target, QStringLiteral("--json")};
}

// The json error of a failed `norvalin test --json`, checked for what a failure must say.
void expectCleanFailure(const Finished &done, const char *phase, std::chrono::milliseconds bound)
{
    EXPECT_EQ(done.exitCode, 1) << done.err.toStdString();
    EXPECT_LT(done.took, bound);
    const auto report = done.json();
    ASSERT_TRUE(report.is_object()) << done.out.toStdString();
    EXPECT_EQ(report.value("failed_phase", ""), phase);
    EXPECT_FALSE(report.value("error", "").empty());
    EXPECT_FALSE(done.err.trimmed().isEmpty()) << "no sentence on stderr";
}

} // namespace

TEST(PeerFaults, TesterKilledWhileUploadingFreesTheServerForTheNext)
{
    Device serverSide;
    serverSide.firstPort = serveTestPorts();
    Device tester;
    Server server(serverSide);
    ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();
    const QString target = QStringLiteral("127.0.0.1:%1").arg(server.port);

    ASSERT_EQ(tester.run(testArgs(target)).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return serverSide.rowCount() == 1; }, 5s));

    QProcess victim;
    tester.start(victim, testArgs(target));
    ASSERT_TRUE(waitUntil([&] { return bytesSentTo(server.port) > kUploading; }, 60s)) << "the upload never started";
    server.drain();
    victim.kill();
    victim.waitForFinished(5000);

    // The guard lapses 10 s after the owner's last traffic; the controller looks every second.
    QElapsedTimer freed;
    freed.start();
    const auto free = server.next("testing", 15s, [](const nlohmann::json &e) { return e["address"].is_null(); });
    ASSERT_FALSE(free.is_null()) << "the busy guard was never released";
    EXPECT_LT(freed.elapsed(), 13000);
    ASSERT_TRUE(server.running());

    const Finished next = tester.run(testArgs(target));
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_GT(next.json().value("upload_mbps", 0.0), 0.0);
    EXPECT_TRUE(waitUntil([&] { return serverSide.rowCount() == 2; }, 5s)) << serverSide.rowCount();
    EXPECT_EQ(serverSide.integrity(), "ok");
    EXPECT_EQ(tester.rowCount(), 2); // the killed run stored nothing half-way
}

TEST(PeerFaults, ServerKilledWhileDownloadingEndsTheTestWithAnError)
{
    Device serverSide;
    serverSide.firstPort = serveTestPorts();
    Device tester;
    Server server(serverSide);
    ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();

    QProcess test;
    tester.start(test, testArgs(QStringLiteral("127.0.0.1:%1").arg(server.port)));
    ASSERT_FALSE(server.next("testing", 20s).is_null()) << "the download never started";
    pause(1500ms);
    server.process.kill();
    server.process.waitForFinished(5000);

    // The stall rule ends the phase 5 s after the last byte.
    const Finished done = finish(test, 30s);
    expectCleanFailure(done, "download", 15s);
    EXPECT_LE(tester.rowCount(), 0) << "a failed test was stored";
    // The terminal's line is the sentence the window shows for it, chosen by the failure's
    // codes, not the engine's own text that --json carries.
    EXPECT_TRUE(done.err.contains("The other device stopped responding.")
                || done.err.contains("The connection dropped part-way through."))
        << done.err.toStdString();
}

namespace {

const QString kNetlab = QStringLiteral(NORVALIN_SOURCE_DIR "/scripts/netlab");

// A two-host lab of scripts/netlab (a: 10.214.0.1, b: 10.214.0.2 on lan0), taken down at the end.
struct Lab {
    QString name = QStringLiteral("nvflt%1").arg(::getpid());
    bool up = false;
    Lab() { up = QProcess::execute(kNetlab, {QStringLiteral("up"), name}) == 0; }
    ~Lab() { QProcess::execute(kNetlab, {QStringLiteral("down"), name}); }
    QString host(const char *side) const { return name + QLatin1Char('-') + QLatin1String(side); }
    bool link(const char *side, const char *state) const
    {
        return QProcess::execute(QStringLiteral("ip"), {QStringLiteral("-n"), host(side), QStringLiteral("link"),
                                                        QStringLiteral("set"), QStringLiteral("lan0"),
                                                        QLatin1String(state)}) == 0;
    }
    bool carrier(const char *side) const
    {
        return waitUntil([&] {
            QProcess ip;
            ip.start(QStringLiteral("ip"), {QStringLiteral("-n"), host(side), QStringLiteral("-o"), QStringLiteral("link"),
                                            QStringLiteral("show"), QStringLiteral("lan0")});
            ip.waitForFinished(5000);
            return ip.readAllStandardOutput().contains("LOWER_UP");
        }, 10s);
    }
};

struct CutCase {
    const char *phase;
    const char *side; // whose end of the link goes down
};

class LinkCut : public ::testing::TestWithParam<CutCase> {};

} // namespace

TEST_P(LinkCut, EndsTheTestAndTheServerServesOnceTheLinkIsBack)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces";
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v tc >/dev/null")}) != 0) {
        GTEST_SKIP() << "tc (iproute2) is not installed";
    }
    const CutCase cut = GetParam();
    Lab lab;
    ASSERT_TRUE(lab.up);
    Device serverSide;
    serverSide.netns = lab.host("a");
    Device tester;
    tester.netns = lab.host("b");
    Server server(serverSide);
    ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();
    const QString target = QStringLiteral("10.214.0.1:%1").arg(server.port);

    QProcess test;
    tester.start(test, testArgs(target));
    if (std::string_view(cut.phase) == "download") {
        ASSERT_FALSE(server.next("testing", 20s).is_null()) << "the download never started";
        pause(1500ms);
    } else {
        ASSERT_TRUE(waitUntil([&] { return bytesSentTo(server.port, tester.netns) > kUploading; }, 60s))
            << "the upload never started";
    }
    ASSERT_TRUE(lab.link(cut.side, "down"));

    // The stall rule (5 s) ends a download; an upload is bounded by its deadline and the
    // safety timers behind it (at most 12 s + 5 s after the phase began).
    expectCleanFailure(finish(test, 40s), cut.phase, 25s);
    EXPECT_TRUE(server.running());

    ASSERT_TRUE(lab.link(cut.side, "up"));
    ASSERT_TRUE(lab.carrier("a") && lab.carrier("b"));
    const Finished again = tester.run(testArgs(target));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return serverSide.rowCount() == 1; }, 5s)) << serverSide.rowCount();
    EXPECT_EQ(tester.rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Phases, LinkCut,
                         ::testing::Values(CutCase{"download", "b"}, CutCase{"upload", "a"}),
                         [](const auto &info) { return std::string(info.param.phase) + "_side_" + info.param.side; });
