// The private speed-test service that the internet tests run against: what it answers on
// each path over TLS, how its switches make it misbehave, and that a client trusting another
// CA gets nothing from it. curl is the client (--cacert trusts the build's test CA).
#include "internet/cloudflare_endpoints.h"
#include "internet/cloudflare_trace.h"
#include "support/async.h"
#include "support/curl_runner.h"
#include "support/fake_speed_service.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using Path = FakeSpeedService::Path;

namespace {

QStringList trusting(const QString &ca, QStringList args)
{
    return QStringList{QStringLiteral("--cacert"), ca} + args;
}

CurlResult curl(QStringList args, std::chrono::milliseconds limit = 20s)
{
    return runTask(runCurl(trusting(testTlsFiles().ca, std::move(args)), limit), limit + 10s);
}

QString url(const FakeSpeedService &service, const char *pathAndQuery)
{
    return service.baseUrl() + QLatin1String(pathAndQuery);
}

TEST(FakeSpeedService, DownloadsHaveTheAskedSizeOnOneKeptConnection)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    EXPECT_EQ(service.baseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(service.port()));

    // One curl, four transfers: the connection is kept between them.
    const CurlResult r = runTask(runCurl(trusting(testTlsFiles().ca, {
        QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code} %{size_download} %{num_connects}\\n"),
        url(service, "/__down?bytes=0"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url(service, "/__down?bytes=1"),
        QStringLiteral("-o"), QStringLiteral("/dev/null"), url(service, "/__down?bytes=1000003"),
        QStringLiteral("-o"), QStringLiteral("/dev/null"), url(service, "/__down?bytes=99999999")})));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(r.body, "200 0 1\n200 1 0\n200 1000003 0\n200 99999999 0\n");
    EXPECT_EQ(service.connections(), 1);
    EXPECT_EQ(service.requests(Path::Down), 4);
    EXPECT_EQ(service.downloadBytesSent(), 1 + 1000003 + 99999999);
    ASSERT_EQ(service.requestLog().size(), 4u);
    EXPECT_EQ(service.requestLog()[2].method, "GET");
    EXPECT_EQ(service.requestLog()[2].query, "bytes=1000003");

    // The timing header is the cfl4 metric the engine reads, with the socket's figures.
    const CurlResult one = curl({url(service, "/__down?bytes=5")});
    EXPECT_EQ(one.body, "00000");
    EXPECT_EQ(one.header("content-length"), "5");
    const auto l4 = CloudflareEndpoints::parseCfL4(QString::fromLatin1(one.header("server-timing")));
    ASSERT_TRUE(l4) << one.header("server-timing").toStdString();
    EXPECT_TRUE(l4->rtt && l4->minRtt && l4->sent && l4->lost && l4->retrans);
    EXPECT_GT(*l4->rtt, 0.0);
}

TEST(FakeSpeedService, UploadsAreCountedAndReported)
{
    FakeSpeedService service;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("body"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3'000'001, 'u'));
    }
    const QStringList chunked{QStringLiteral("-H"), QStringLiteral("Transfer-Encoding: chunked"), QStringLiteral("--data-binary"),
                              QLatin1Char('@') + file, url(service, "/__up")};
    const QStringList sized{QStringLiteral("-T"), file, url(service, "/__up")};

    const struct {
        const char *name;
        QStringList args;
        double scale;
        std::optional<QByteArray> value;
        bool header;
        QByteArray reported; // empty: the header is left out
    } cases[] = {
        {"chunked", chunked, 1.0, std::nullopt, true, "3000001"},
        {"content-length", sized, 1.0, std::nullopt, true, "3000001"},
        {"scaled", chunked, 0.5, std::nullopt, true, "1500001"}, // rounded half away from zero
        {"fixed", sized, 1.0, QByteArray("not a number"), true, "not a number"},
        {"left out", chunked, 1.0, std::nullopt, false, {}},
    };
    qint64 expectedTotal = 0;
    for (const auto &c : cases) {
        service.setUploadCountScale(c.scale);
        service.setUploadCountValue(c.value);
        service.setUploadBytesHeader(c.header);
        const CurlResult r = curl(c.args);
        expectedTotal += 3'000'001;
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.stderrText.toStdString();
        EXPECT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.hasHeader("cf-meta-upload-bytes"), !c.reported.isEmpty()) << c.name;
        EXPECT_EQ(r.header("cf-meta-upload-bytes"), c.reported) << c.name;
        EXPECT_TRUE(CloudflareEndpoints::parseCfL4(QString::fromLatin1(r.header("server-timing")))) << c.name;
        EXPECT_EQ(service.uploadBytesReceived(), expectedTotal) << c.name;
    }
    EXPECT_EQ(service.requests(Path::Up), 5);
    EXPECT_EQ(service.requestLog().back().method, "POST");
}

TEST(FakeSpeedService, TraceNamesThePeerAndTheLocation)
{
    FakeSpeedService service;
    const CurlResult r = curl({url(service, "/cdn-cgi/trace")});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-type"), "text/plain");
    const auto trace = parseCloudflareTrace(QString::fromLatin1(r.body));
    ASSERT_TRUE(trace) << r.body.toStdString();
    EXPECT_EQ(trace->ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(trace->colo, QStringLiteral("TST"));
    EXPECT_TRUE(r.body.contains("\nloc=XX\n"));

    // A trace of many megabytes is still a whole trace, padded with lines of its own.
    service.setTraceBytes(6'000'000);
    const CurlResult big = curl({url(service, "/cdn-cgi/trace")});
    ASSERT_EQ(big.exitCode, 0) << big.stderrText.toStdString();
    EXPECT_GE(big.body.size(), 6'000'000);
    EXPECT_EQ(big.header("content-length").toLongLong(), big.body.size());
    EXPECT_TRUE(big.body.startsWith("fl=") && big.body.endsWith("x\n"));
    EXPECT_EQ(parseCloudflareTrace(QString::fromLatin1(big.body))->colo, QStringLiteral("TST"));
}

TEST(FakeSpeedService, RefusesOnePathAndServesTheOthers)
{
    const struct { Path path; const char *address; } paths[] = {
        {Path::Down, "/__down?bytes=10"}, {Path::Up, "/__up"}, {Path::Trace, "/cdn-cgi/trace"}};
    for (const auto &refused : paths) {
        FakeSpeedService service;
        service.setRefuse(refused.path, 503);
        for (const auto &p : paths) {
            QStringList args{url(service, p.address)};
            if (p.path == Path::Up) args = QStringList{QStringLiteral("--data-binary"), QStringLiteral("0123456789")} + args;
            const CurlResult r = curl(args);
            EXPECT_EQ(r.status, p.path == refused.path ? 503 : 200) << p.address << " with " << refused.address << " refused";
            EXPECT_EQ(r.hasHeader("cf-meta-upload-bytes"), p.path == Path::Up && p.path != refused.path) << p.address;
        }
    }
    FakeSpeedService service;
    EXPECT_EQ(curl({url(service, "/elsewhere")}).status, 404);
}

// curl's exit codes for what a misbehaving service does to it.
constexpr int kCurlPartial = 18;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlUntrusted = 60;

TEST(FakeSpeedService, Misbehaviours)
{
    const struct {
        const char *name;
        std::function<void(FakeSpeedService &)> set;
        const char *address;
        int exitCode;
        qint64 minBody, maxBody; // body bytes curl got
    } cases[] = {
        {"fewer bytes, then closed", [](auto &s) { s.setDownloadByteDelta(-1000); }, "/__down?bytes=100000", kCurlPartial, 99000, 99000},
        {"no reply", [](auto &s) { s.setStall(Path::Down, FakeSpeedService::Stall::NoReply); }, "/__down?bytes=100000", kCurlTimedOut, 0, 0},
        {"stall mid-body", [](auto &s) { s.setStall(Path::Down, FakeSpeedService::Stall::MidBody); }, "/__down?bytes=100000", kCurlTimedOut, 50000, 50000},
        {"endless download", [](auto &s) { s.setEndless(Path::Down, true); }, "/__down?bytes=10", kCurlTimedOut, 1'000'000, -1},
        {"endless trace", [](auto &s) { s.setEndless(Path::Trace, true); }, "/cdn-cgi/trace", kCurlTimedOut, 1'000'000, -1},
        {"trace stalls", [](auto &s) { s.setStall(Path::Trace, FakeSpeedService::Stall::NoReply); }, "/cdn-cgi/trace", kCurlTimedOut, 0, 0},
    };
    for (const auto &c : cases) {
        FakeSpeedService service;
        c.set(service);
        const CurlResult r = curl({url(service, c.address)}, 2s);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.stderrText.toStdString();
        EXPECT_GE(r.body.size(), c.minBody) << c.name;
        if (c.maxBody >= 0) {
            EXPECT_LE(r.body.size(), c.maxBody) << c.name;
        }
        EXPECT_EQ(service.requestLog().size(), 1u) << c.name;
    }

    // More bytes than asked: the extra ones follow the body, where the next reply's head
    // would be.
    FakeSpeedService more;
    more.setDownloadByteDelta(7);
    const CurlResult r = curl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{size_download}\\n"),
                               url(more, "/__down?bytes=10"), url(more, "/__down?bytes=10")});
    EXPECT_TRUE(r.body.startsWith("10\n")) << r.body.toStdString();
    EXPECT_EQ(more.downloadBytesSent(), 17 * more.requests(Path::Down));

    // An upload the service stops reading never completes.
    FakeSpeedService stalledUp;
    stalledUp.setStall(Path::Up, FakeSpeedService::Stall::MidBody);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("body"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(32 * 1024 * 1024, 'u'));
    }
    const CurlResult up = curl({QStringLiteral("-T"), file, url(stalledUp, "/__up")}, 2s);
    EXPECT_EQ(up.exitCode, kCurlTimedOut) << up.stderrText.toStdString();
    EXPECT_EQ(stalledUp.uploadBytesReceived(), 256 * 1024);

    // No timing header when switched off, on either path.
    FakeSpeedService quiet;
    quiet.setServerTiming(false);
    EXPECT_FALSE(curl({url(quiet, "/__down?bytes=1")}).hasHeader("server-timing"));
    EXPECT_FALSE(curl({QStringLiteral("--data-binary"), QStringLiteral("x"), url(quiet, "/__up")}).hasHeader("server-timing"));
    quiet.setServerTiming(true);
    quiet.setServerTimingValue(QByteArray(R"(cfL4;desc="?rtt=12345&min_rtt=10000&sent=20&lost=1&retrans=2")"));
    EXPECT_EQ(CloudflareEndpoints::parseCfL4(QString::fromLatin1(curl({url(quiet, "/__down?bytes=1")}).header("server-timing")))->rtt, 12.345);
}

TEST(FakeSpeedService, ClientTrustingAnotherCaGetsNothing)
{
    FakeSpeedService service;
    EXPECT_EQ(service.connections(), 0);
    const CurlResult r = runTask(runCurl(trusting(testTlsFiles().otherCa, {url(service, "/__down?bytes=10")})));
    EXPECT_EQ(r.exitCode, kCurlUntrusted) << r.stderrText.toStdString();
    EXPECT_EQ(r.status, 0);
    // The TCP connection was made; no request went over it.
    EXPECT_EQ(service.connections(), 1);
    EXPECT_TRUE(service.requestLog().empty());
    EXPECT_TRUE(waitUntil([&] { return service.openConnections() == 0; }));
}

TEST(FakeSpeedService, ServesOnIpv6LoopbackWithTheSameCertificate)
{
    FakeSpeedService::Options options;
    options.address = QHostAddress(QHostAddress::LocalHostIPv6);
    options.congestion = "cubic";
    FakeSpeedService service(options);
    if (!service.ok()) GTEST_SKIP() << "no IPv6 loopback: " << service.errorText().toStdString();
    EXPECT_EQ(service.baseUrl(), QStringLiteral("https://[::1]:%1").arg(service.port()));
    const CurlResult r = curl({url(service, "/cdn-cgi/trace")});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(parseCloudflareTrace(QString::fromLatin1(r.body))->ip, QStringLiteral("::1"));
}

TEST(FakeSpeedService, ProgramPrintsItsAddressAndStopsOnSigterm)
{
    QProcess program;
    program.start(QStringLiteral(NORVALIN_FAKE_SPEED_SERVICE), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                  QStringLiteral("--cert"), testTlsFiles().serverCert, QStringLiteral("--key"), testTlsFiles().serverKey});
    ASSERT_TRUE(waitUntil([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 15s));
    const QString base = QString::fromLatin1(program.readLine().trimmed());
    ASSERT_TRUE(base.startsWith(QStringLiteral("https://127.0.0.1:"))) << base.toStdString();
    const CurlResult r = curl({base + QStringLiteral("/__down?bytes=1234")});
    EXPECT_EQ(r.body.size(), 1234);
    program.terminate();
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QProcess wrong;
    wrong.start(QStringLiteral(NORVALIN_FAKE_SPEED_SERVICE), {QStringLiteral("--listen"), QStringLiteral("nowhere")});
    ASSERT_TRUE(waitUntil([&] { return wrong.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(wrong.exitCode(), 2);
}

} // namespace
