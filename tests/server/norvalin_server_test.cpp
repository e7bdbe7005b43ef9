#include "client/lan_runner.h"
#include "core/errors.h"
#include "server/norvalin_server.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <QProcess>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorotimer.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// A port range of this process's own, so that test executables can run side by side.
int portBase()
{
    static const int base = 10000 + int(::getpid() % 1000) * 6; // below the ephemeral range
    return base;
}

QString url(int port, const char *path) { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(path)); }

// Occupies a TCP port on the any-address, as another program would.
struct PortBlocker {
    int fd = -1;
    explicit PortBlocker(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // A port an earlier test's connections left in TIME_WAIT can still be occupied;
        // only a listener keeps the server off it.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(port));
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
            ADD_FAILURE() << "could not occupy port " << port;
        }
    }
    ~PortBlocker() { ::close(fd); }
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProtocolHandlers handlers;
        handlers.identitySource = [] {
            return ServerIdentity{QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("wifi"), LinkInfo::unknownLink()};
        };
        handlers.isSameHost = [](const std::optional<QString> &host) { return host == QStringLiteral("127.0.0.1"); };
        handlers.onResult = [this](const TestResultRecord &r) { results.push_back(r); };
        server = std::make_unique<NorvalinServer>(std::move(handlers));
        server->firstPort = portBase();
        server->lastPort = portBase() + 5;
    }
    void TearDown() override { runTask(server->stop()); }

    int start() { return runTask(server->start()); }
    CurlResult curl(QStringList args) { return runTask(runCurl(std::move(args))); }

    std::unique_ptr<NorvalinServer> server;
    std::vector<TestResultRecord> results;
};

} // namespace

TEST_F(ServerTest, EndpointsAnswerCurlExactly)
{
    const int port = start();
    EXPECT_EQ(port, portBase());

    const CurlResult info = curl({url(port, "api/info")});
    EXPECT_EQ(info.status, 200);
    EXPECT_EQ(info.header("content-type"), "application/json");
    EXPECT_EQ(info.header("cache-control"), "no-store, no-cache, must-revalidate, max-age=0");
    EXPECT_EQ(info.header("pragma"), "no-cache");
    EXPECT_EQ(info.body, R"({"name":"Desk","model":"linux","network_type":"wifi","version":"1","same_host":true,"link":{"kind":"unknown"}})");

    const CurlResult garbage = curl({url(port, "api/garbage?ckSize=3")});
    EXPECT_EQ(garbage.status, 200);
    ASSERT_EQ(garbage.body.size(), 3 * kGarbageChunkSize);
    EXPECT_EQ(garbage.body.mid(kGarbageChunkSize, kGarbageChunkSize), garbage.body.left(kGarbageChunkSize));
    EXPECT_EQ(garbage.body.mid(2 * kGarbageChunkSize), garbage.body.left(kGarbageChunkSize));
    // Sent straight from the shared chunk, so with its length declared.
    EXPECT_EQ(garbage.header("content-length"), QByteArray::number(3 * kGarbageChunkSize));
    EXPECT_FALSE(garbage.hasHeader("transfer-encoding"));
    EXPECT_EQ(garbage.header("content-type"), "application/octet-stream");
    EXPECT_EQ(garbage.header("content-encoding"), "identity");
    EXPECT_EQ(garbage.header("pragma"), "no-cache");

    const CurlResult probe = curl({url(port, "api/empty")});
    EXPECT_EQ(probe.status, 200);
    EXPECT_TRUE(probe.body.isEmpty());
    EXPECT_EQ(probe.header("cache-control"), "no-store, no-cache, must-revalidate, max-age=0");
    EXPECT_FALSE(probe.hasHeader("content-type"));

    const CurlResult upload = curl({QStringLiteral("-H"), QStringLiteral("Transfer-Encoding: chunked"),
                                    QStringLiteral("--data-binary"), QStringLiteral("@/dev/null"), url(port, "api/empty")});
    EXPECT_EQ(upload.status, 200);

    const CurlResult accepted = curl({QStringLiteral("-H"), QStringLiteral("content-type: application/json"), QStringLiteral("-d"),
                                      QStringLiteral(R"({"device_name":"Phone","dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4,"client_kind":"app"})"),
                                      url(port, "api/result")});
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.body, R"({"success":true})");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].peerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(results[0].clientKind, QStringLiteral("app"));

    const CurlResult refused = curl({QStringLiteral("-d"), QStringLiteral("[]"), url(port, "api/result")});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, R"({"error":"invalid json"})");
    EXPECT_FALSE(refused.hasHeader("content-type"));

    const CurlResult root = curl({url(port, "")});
    const CurlResult index = curl({url(port, "index.html")});
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(root.header("cache-control"), "no-store");
    EXPECT_EQ(root.body, index.body);
    EXPECT_TRUE(root.body.contains("norvalin-engine.js"));
    const CurlResult script = curl({url(port, "norvalin-engine.js")});
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.header("content-type"), "application/javascript; charset=utf-8");

    for (const char *path : {"favicon.ico", "api/info/", "API/INFO", "api/whatever", "assets/web/index.html"}) {
        const CurlResult missing = curl({url(port, path)});
        EXPECT_EQ(missing.status, 404) << path;
        EXPECT_EQ(missing.body, "not found") << path;
    }

    server->assetLoader = [](const QString &) { return std::nullopt; };
    const CurlResult unavailable = curl({url(port, "")});
    EXPECT_EQ(unavailable.status, 404);
    EXPECT_EQ(unavailable.body, "asset unavailable: assets/web/index.html");
}

TEST_F(ServerTest, BusyGuardTimingWithInjectedClock)
{
    auto now = std::chrono::steady_clock::now();
    server->busyGuard() = BusyGuard([&] { return now; });
    const int port = start();
    const QStringList fromB{QStringLiteral("--interface"), QStringLiteral("127.0.0.2")};

    EXPECT_EQ(curl({url(port, "api/garbage?ckSize=1")}).status, 200);
    EXPECT_EQ(server->busyGuard().ownerIp(), QStringLiteral("127.0.0.1"));

    now += 5s;
    const CurlResult busy = curl(fromB + QStringList{url(port, "api/garbage?ckSize=1")});
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.body, R"({"error":"busy"})");
    EXPECT_EQ(busy.header("content-type"), "application/json");
    EXPECT_EQ(curl(fromB + QStringList{QStringLiteral("--data-binary"), QStringLiteral("x"), url(port, "api/empty")}).status, 409);
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/empty")}).status, 200) << "latency probes are never busy";
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/info")}).status, 200);
    EXPECT_EQ(curl({url(port, "api/garbage?ckSize=1")}).status, 200) << "the owner may go on";

    now += 10s;
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/garbage?ckSize=1")}).status, 200);
    EXPECT_EQ(server->busyGuard().ownerIp(), QStringLiteral("127.0.0.2"));
}

TEST_F(ServerTest, BusyGuardHeldWhileADownloadMovesAndLapsesTenSecondsAfterItStops)
{
    const int port = start();
    const QStringList fromB{QStringLiteral("--interface"), QStringLiteral("127.0.0.2")};
    // A keeps a slow download going for longer than the guard's idle time.
    QProcess a;
    a.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("--limit-rate"), QStringLiteral("2M"), url(port, "api/garbage?ckSize=1024")});
    ASSERT_TRUE(waitUntil([&] { return server->busyGuard().busy(); }, 10s));
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/garbage?ckSize=1")}).status, 409);
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/empty")}).status, 200);
    waitUntil([] { return false; }, 11s);
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/garbage?ckSize=1")}).status, 409) << "renewed while it moves";

    a.kill();
    a.waitForFinished();
    const auto stoppedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return !server->busyGuard().busy(); }, 15s));
    // Not at once: ten seconds after the last acknowledged byte. curl's rate limit reads in
    // bursts with pauses of a few seconds, so that byte can come a little before the kill.
    EXPECT_GE(std::chrono::steady_clock::now() - stoppedAt, 5s);
    EXPECT_EQ(curl(fromB + QStringList{url(port, "api/garbage?ckSize=1")}).status, 200);
    EXPECT_EQ(server->busyGuard().ownerIp(), QStringLiteral("127.0.0.2"));
}

TEST_F(ServerTest, BusyGuardLapsesWhenADownloadStallsOnAnOpenConnection)
{
    const int port = start();
    // A reader that never reads: once the socket buffers are full nothing more is
    // acknowledged, though the connection stays open well past the guard's idle time.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 16 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const QByteArray head("GET /api/garbage?ckSize=1024 HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(::send(fd, head.constData(), size_t(head.size()), 0), head.size());
    ASSERT_TRUE(waitUntil([&] { return server->busyGuard().busy(); }, 5s));
    const auto from = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return !server->busyGuard().busy(); }, 15s));
    EXPECT_GE(std::chrono::steady_clock::now() - from, 8s);
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 1) << "the reply is still there to read";
    ::close(fd);
}

TEST_F(ServerTest, PortsAreTriedInOrder)
{
    {
        PortBlocker first(portBase()), second(portBase() + 1);
        EXPECT_EQ(start(), portBase() + 2);
        EXPECT_EQ(start(), portBase() + 2) << "a listening server keeps its port";
        runTask(server->stop());
        EXPECT_FALSE(server->port().has_value());
    }
    std::vector<std::unique_ptr<PortBlocker>> all;
    for (int p = portBase(); p <= portBase() + 5; ++p) all.push_back(std::make_unique<PortBlocker>(p));
    try {
        start();
        FAIL() << "start should fail with every port taken";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::State);
        const QString expected = QStringLiteral("NorvalinServer: no free port in %1-%2 (SocketException: ").arg(portBase()).arg(portBase() + 5);
        EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("port = %1").arg(portBase() + 5))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("(OS Error: Address already in use, errno = 98))"))) << e.message().toStdString();
    }
    all.clear();
    EXPECT_EQ(start(), portBase()) << "a failed start does not block the next one";
}

TEST_F(ServerTest, StopQueuedBehindStartClosesWhatItOpened)
{
    auto starting = server->start();
    auto stopping = server->stop();
    EXPECT_EQ(runTask(std::move(starting)), portBase());
    runTask(std::move(stopping));
    EXPECT_FALSE(server->port().has_value());
    EXPECT_NE(curl({url(portBase(), "api/info")}).exitCode, 0) << "nothing listens any more";
}

namespace {

// Sends raw bytes and collects whatever comes back until the peer closes or the limit passes.
QCoro::Task<QByteArray> rawExchange(int port, QByteArray request, std::chrono::milliseconds limit = 3s)
{
    QTcpSocket socket;
    co_await qCoro(socket).connectToHost(QHostAddress::LocalHost, quint16(port));
    socket.write(request);
    QByteArray reply;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (socket.state() == QAbstractSocket::ConnectedState && std::chrono::steady_clock::now() < deadline) {
        reply += co_await qCoro(socket).readAll(200ms);
    }
    reply += socket.readAll();
    co_return reply;
}

} // namespace

TEST_F(ServerTest, MalformedRequestsGetPlainErrors)
{
    const int port = start();
    struct Case {
        const char *what;
        QByteArray request;
        const char *statusLine; // the reply must begin with this
    };
    // Past the connection's pool, which bounds a request's head.
    const QByteArray hugeHeader = "GET /api/info HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(qsizetype(norvalin::HttpServerLimits{}.connectionMemory) + 64 * 1024, 'a') + "\r\n\r\n";
    const Case cases[] = {
        {"request line without a version", "GET /api/info\r\n\r\n", "HTTP/1.1 400"},
        {"header without colon", "GET /api/info HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400"},
        {"oversized header", hugeHeader, "HTTP/1.1 431"},
        {"body on GET", "GET /api/info HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", "HTTP/1.1 200"},
        {"bad chunk size", "POST /api/empty HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 400"},
        {"declared result too large", "POST /api/result HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n{", "HTTP/1.1 413"},
        {"chunked result too large", "POST /api/result HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n11170\r\n" + QByteArray(70000, ' ') + "\r\n0\r\n\r\n", "HTTP/1.1 413"},
    };
    // Something that is not HTTP at all is simply hung up on.
    EXPECT_EQ(runTask(rawExchange(port, "GARBAGE\r\n\r\n")), QByteArray());
    for (const Case &c : cases) {
        const QByteArray reply = runTask(rawExchange(port, c.request));
        EXPECT_TRUE(reply.startsWith(c.statusLine)) << c.what << ": " << reply.left(80).toStdString();
    }
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(curl({url(port, "api/info")}).status, 200) << "the server still answers";
}

TEST_F(ServerTest, ClientsThatVanishMidTransfer)
{
    const int port = start();
    // Read a little of a large download, then go.
    runTask([](int port) -> QCoro::Task<void> {
        QTcpSocket socket;
        co_await qCoro(socket).connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.write("GET /api/garbage?ckSize=1024 HTTP/1.1\r\nHost: x\r\n\r\n");
        co_await qCoro(socket).read(100'000, 2s);
        socket.abort();
    }(port));
    // Send part of a chunked upload, then go.
    runTask([](int port) -> QCoro::Task<void> {
        QTcpSocket socket;
        co_await qCoro(socket).connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.write("POST /api/empty HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n" + QByteArray(30000, 'u'));
        co_await qCoro(socket).waitForBytesWritten(2s);
        socket.abort();
    }(port));
    EXPECT_EQ(curl({url(port, "api/garbage?ckSize=1")}).status, 200);
    EXPECT_EQ(curl({url(port, "api/info")}).status, 200);
}

TEST_F(ServerTest, ThousandsOfIdleConnectionsDoNotLockOthersOut)
{
    const int port = start();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 2000; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QStringLiteral("127.0.0.3")));
        socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        idle.push_back(std::move(socket));
    }
    waitUntil([] { return false; }, 500ms); // let the connections arrive
    const CurlResult info = curl({url(port, "api/info")});
    EXPECT_EQ(info.status, 200);
    EXPECT_EQ(curl({url(port, "api/garbage?ckSize=2")}).body.size(), 2 * kGarbageChunkSize);
}

// While a tester holds the guard the server samples itself and reports its load on the
// throughput replies and the latency probes; the posted result gets the session's verdict.
TEST_F(ServerTest, ReportsItsProcessorLoadWhileATesterHoldsTheGuard)
{
    auto now = std::chrono::steady_clock::now();
    server->busyGuard() = BusyGuard([&] { return now; });
    // A server that uses a whole core while `loaded`, none after.
    bool loaded = true;
    auto cpu = std::chrono::nanoseconds(0);
    auto last = std::chrono::steady_clock::now();
    server->processorSampler().setInterval(20ms);
    server->processorSampler().setReader([&] {
        const auto at = std::chrono::steady_clock::now();
        if (loaded) cpu += at - last;
        last = at;
        return ProcessCpuReading{at, cpu, std::nullopt};
    });
    const int port = start();
    const QByteArray header(kServerCpuHeader);

    // Nobody testing: nothing sampled, nothing said.
    EXPECT_FALSE(curl({url(port, "api/empty")}).hasHeader(header));
    EXPECT_FALSE(server->processorSampler().isRunning());

    const CurlResult first = curl({url(port, "api/garbage?ckSize=1")});
    EXPECT_EQ(first.status, 200);
    EXPECT_FALSE(first.hasHeader(header)) << "no interval has ended yet";
    ASSERT_TRUE(waitUntil([&] { return server->processorSampler().loads().size() >= 3; }, 5s));
    for (const char *path : {"api/garbage?ckSize=1", "api/empty"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(curl({url(port, path)}).header(header), "1.00");
    }
    EXPECT_EQ(curl({QStringLiteral("--data-binary"), QStringLiteral("x"), url(port, "api/empty")}).header(header), "1.00");
    EXPECT_FALSE(curl({url(port, "api/info")}).hasHeader(header));
    const CurlResult busy = curl({QStringLiteral("--interface"), QStringLiteral("127.0.0.2"), url(port, "api/garbage?ckSize=1")});
    EXPECT_EQ(busy.status, 409);
    EXPECT_FALSE(busy.hasHeader(header));

    const QString post = QStringLiteral(R"({"device_name":"a","dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4})");
    EXPECT_EQ(curl({QStringLiteral("--data-binary"), post, url(port, "api/result")}).status, 200);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].serverProcessorLimited);
    EXPECT_FALSE(results[0].clientProcessorLimited);
    // The post ended the session; the next one is judged on its own series.
    loaded = false;
    ASSERT_TRUE(waitUntil([&] { return server->processorSampler().loads().size() >= 3; }, 5s));
    EXPECT_EQ(curl({QStringLiteral("--data-binary"), post, url(port, "api/result")}).status, 200);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].serverProcessorLimited);

    // The guard lapses: sampling stops and the probes say nothing again.
    now += 11s;
    ASSERT_TRUE(waitUntil([&] { return !server->processorSampler().isRunning(); }, 5s));
    EXPECT_FALSE(curl({url(port, "api/empty")}).hasHeader(header));
}

namespace {

bool ipv6LoopbackUsable()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// The whole LAN test over IPv6: the server listening on ::1 alone, the real client at
// "http://[::1]:{port}", through latency, download and upload to its result.
TEST_F(ServerTest, ALanTestRunsToItsResultOverIpv6Loopback)
{
    if (!ipv6LoopbackUsable()) GTEST_SKIP() << "::1 cannot be bound here";
    server->bindAddress = QStringLiteral("::1");
    const int port = start();
    SpeedTestRunner runner(QStringLiteral("http://[::1]:%1").arg(port), 2, 400ms, 100ms, 3, 2s);
    auto body = [&]() -> QCoro::Task<std::vector<TestProgress>> {
        std::vector<TestProgress> seen;
        auto sequence = runner.run();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) seen.push_back(*it);
        co_return seen;
    };
    const std::vector<TestProgress> reports = runTask(body(), 60s);
    ASSERT_FALSE(reports.empty());
    const TestProgress &last = reports.back();
    ASSERT_EQ(last.phase, TestPhase::done) << last.error.value_or(QString()).toStdString();
    EXPECT_GT(last.downloadMbps, 0.0);
    EXPECT_GT(last.uploadMbps, 0.0);
}

// The measuring path does not wait for the loop that asked for it: with that loop held up for
// longer than a second (a long frame, a slow write), the client's phase keeps its clock, its
// probes keep probing and the server keeps moving the tester's bytes. On one loop for all,
// the series and the probes would each show a hole as long as the hold-up.
TEST_F(ServerTest, ATestGoesOnWhileTheCallersLoopIsHeldUp)
{
    const int port = start();
    constexpr auto kHold = 1500ms;
    SpeedTestRunner runner(QStringLiteral("http://127.0.0.1:%1").arg(port), 4, 3000ms, 200ms, 3, 5s);
    bool held = false;
    auto body = [&]() -> QCoro::Task<std::vector<TestProgress>> {
        std::vector<TestProgress> seen;
        auto sequence = runner.run();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            seen.push_back(*it);
            if (!held && (*it).phase == TestPhase::download && (*it).fraction > 0.2) {
                held = true;
                std::this_thread::sleep_for(kHold); // the loop does nothing else meanwhile
            }
        }
        co_return seen;
    };
    const std::vector<TestProgress> reports = runTask(body(), 60s);
    ASSERT_TRUE(held);
    ASSERT_FALSE(reports.empty());
    const TestProgress &last = reports.back();
    ASSERT_EQ(last.phase, TestPhase::done) << last.error.value_or(QString()).toStdString();

    const auto largestGap = [](const std::vector<qint64> &times) {
        qint64 gap = 0;
        for (std::size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
        return gap;
    };
    std::vector<qint64> ticks;
    for (const RatePoint &p : last.series.download.points) ticks.push_back(p.at.count());
    std::vector<qint64> probes;
    for (const LatencySample &s : last.series.latency) {
        if (s.phase == LoadPhase::download) probes.push_back(s.at.count());
    }
    ASSERT_GE(ticks.size(), 3u);
    ASSERT_GE(probes.size(), 3u);
    // Well under the hold-up, with room for a loaded machine's late timers.
    EXPECT_LT(largestGap(ticks), 1000) << "the phase's clock stopped with the caller's loop";
    EXPECT_LT(largestGap(probes), 1000) << "the probes stopped with the caller's loop";
    EXPECT_GT(last.downloadMbps, 0.0);
}
