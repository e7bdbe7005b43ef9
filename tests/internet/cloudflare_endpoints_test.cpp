// The service's addresses, download sizes and the parsing of what its replies carry: the
// "server-timing" connection figures and the trace body, both from the network.
#include "internet/cloudflare_endpoints.h"
#include "internet/cloudflare_trace.h"
#include "platform/http_client.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <QTcpServer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace norvalin;
using namespace norvalin::test;

namespace {

TEST(CloudflareEndpoints, AddressesAndDownloadSizes)
{
    const CloudflareEndpoints endpoints(QStringLiteral("https://speed.example.net/"));
    EXPECT_EQ(endpoints.down(5000).toString(), QStringLiteral("https://speed.example.net/__down?bytes=5000"));
    EXPECT_EQ(endpoints.down(-7).toString(), QStringLiteral("https://speed.example.net/__down?bytes=0"));
    EXPECT_EQ(endpoints.down(100'000'000).toString(), QStringLiteral("https://speed.example.net/__down?bytes=99999999"));
    EXPECT_EQ(endpoints.latencyProbe().toString(), QStringLiteral("https://speed.example.net/__down?bytes=1"));
    EXPECT_EQ(endpoints.up().toString(), QStringLiteral("https://speed.example.net/__up"));
    EXPECT_EQ(cloudflareTraceUri(QStringLiteral("https://127.0.0.1:8443")).toString(),
              QStringLiteral("https://127.0.0.1:8443/cdn-cgi/trace"));

    const struct { double mbps; qint64 bytes; } sizes[] = {
        {0, 2'000'000}, {-3, 2'000'000}, {std::numeric_limits<double>::quiet_NaN(), 2'000'000},
        {std::numeric_limits<double>::infinity(), 2'000'000}, {16, 1'000'000}, {1, 1'000'000},
        {100, 6'250'000}, {123.4567, 7'716'044}, {400, 25'000'000}, {10'000, 25'000'000},
    };
    for (const auto &c : sizes) {
        EXPECT_EQ(CloudflareEndpoints::chunkForRate(c.mbps), c.bytes) << c.mbps;
    }
}

TEST(CloudflareEndpoints, TimingHeader)
{
    const auto parse = [](const char *header) { return CloudflareEndpoints::parseCfL4(QString::fromLatin1(header)); };
    CfL4Info full;
    full.rtt = 12.345;
    full.minRtt = 10.0;
    full.sent = 20;
    full.lost = 1;
    full.retrans = 2;

    EXPECT_EQ(CloudflareEndpoints::parseCfL4(std::nullopt), std::nullopt);
    EXPECT_EQ(parse(R"(cfl4;desc="?rtt=12345&min_rtt=10000&sent=20&lost=1&retrans=2")"), full);
    // Names, keys and desc keys in any case; other metrics around it; a comma and a
    // semicolon inside the quoted value.
    EXPECT_EQ(parse(R"(cfRequestDuration;dur=12.3, CFL4; DESC="RTT=12345&Min_RTT=10000&sent=20&lost=1&retrans=2&x=a,b;c", edge;dur=1)"),
              full);
    // The last desc of a metric counts; an escaped quote stays inside the value.
    EXPECT_EQ(parse(R"(cfl4;desc="rtt=1";desc="rtt=12345&min_rtt=10000&sent=20&lost=1&retrans=2&n=\"q\"")"), full);
    // A cfl4 without a usable pair gives way to a later one.
    EXPECT_EQ(parse(R"(cfl4;desc="nothing here", cfl4;desc="rtt=12345&min_rtt=10000&sent=20&lost=1&retrans=2")"), full);

    CfL4Info partial;
    partial.minRtt = 10.0;
    partial.lost = 1;
    EXPECT_EQ(parse(R"(cfl4;desc="rtt=-5&min_rtt=10000&sent=20.5&lost=1&retrans=x")"), partial);
    EXPECT_EQ(parse("cfl4;desc=rtt=abc"), CfL4Info{});
    // A negative zero counts as zero and reads as one (found by fuzz_cfl4).
    const auto zero = parse(R"(cfl4;desc="rtt=-0&min_rtt=-0.0")");
    ASSERT_TRUE(zero && zero->rtt && zero->minRtt);
    EXPECT_FALSE(std::signbit(*zero->rtt) || std::signbit(*zero->minRtt));
    EXPECT_EQ(zero->toString(), QStringLiteral("CfL4Info(minRtt: 0ms, rtt: 0ms, sent: null, lost: null, retrans: null)"));

    for (const char *nothing : {"", "cfl4", "cfl4;dur=3", "other;desc=\"rtt=1\"", "cfl4;desc=\"=1&&=\"", "\"cfl4\";desc=\"rtt=1\""}) {
        EXPECT_EQ(parse(nothing), std::nullopt) << nothing;
    }
    EXPECT_EQ(full.toString(), QStringLiteral("CfL4Info(minRtt: 10ms, rtt: 12.345ms, sent: 20, lost: 1, retrans: 2)"));
}

TEST(CloudflareTrace, Body)
{
    EXPECT_EQ(parseCloudflareTrace(QString()), std::nullopt);
    EXPECT_EQ(parseCloudflareTrace(QStringLiteral("\n  \n\r\n")), std::nullopt);
    EXPECT_EQ(parseCloudflareTrace(QStringLiteral("no pairs\n=value\nkey=\n")), std::nullopt);

    const auto trace = parseCloudflareTrace(QStringLiteral("fl=1\r\nh=x\r\nIP = 203.0.113.7\r\nts=1.2\r\ncolo=AMS\r\ncolo=FRA\r\n"));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->ip, QStringLiteral("203.0.113.7"));
    EXPECT_EQ(trace->colo, QStringLiteral("FRA"));
    EXPECT_EQ(trace->toString(), QStringLiteral("CloudflareTrace(ip: 203.0.113.7, colo: FRA)"));

    const auto ipOnly = parseCloudflareTrace(QStringLiteral("ip=198.51.100.2\nwarp=off"));
    ASSERT_TRUE(ipOnly);
    EXPECT_EQ(ipOnly->colo, std::nullopt);
}

TEST(CloudflareTrace, FetchNeverFails)
{
    FakeHttpServer service([](const FakeRequest &r) {
        if (r.path == "/cdn-cgi/trace" && r.header("cache-control") == "no-cache, no-store") {
            return FakeReply::ok("ip=127.0.0.1\ncolo=LAB\n");
        }
        return FakeReply::withStatus(404);
    });
    HttpClient client;
    const auto trace = runTask(fetchCloudflareTrace(&client, service.baseUrl()));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->colo, QStringLiteral("LAB"));

    // Another status, a reply far longer than a trace, silence until the limit, and a
    // closed port all give nothing.
    service.setHandler([](const FakeRequest &) { return FakeReply::withStatus(503, "ip=1.2.3.4"); });
    EXPECT_EQ(runTask(fetchCloudflareTrace(&client, service.baseUrl())), std::nullopt);
    service.setHandler([](const FakeRequest &) { return FakeReply::stream(8LL * 1024 * 1024); });
    EXPECT_EQ(runTask(fetchCloudflareTrace(&client, service.baseUrl())), std::nullopt);
    service.setHandler([](const FakeRequest &) { FakeReply r; r.silent = true; return r; });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runTask(fetchCloudflareTrace(&client, service.baseUrl())), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kTraceLimit + std::chrono::seconds(2));

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(runTask(fetchCloudflareTrace(&client, refused)), std::nullopt);
}

} // namespace
