// The HTTP client against small local servers: whole replies, streamed bodies that are
// abandoned, chunked uploads pulled at the connection's pace, abort triggers, time
// limits, and the error texts of failed connections.
#include "core/friendly_errors.h"
#include "platform/http_client.h"
#include "platform/http_errors.h"
#include "support/async.h"
#include "support/fake_http_server.h"
#include "support/german_messages.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

QUrl at(const FakeHttpServer &server, const char *path)
{
    return QUrl(server.baseUrl() + QString::fromLatin1(path));
}

// Runs the coroutine and gives the error it raised (fails the test if none).
template <typename Fn>
Error failureOf(Fn fn)
{
    try {
        runTask(fn());
    } catch (const Error &e) {
        return e;
    }
    ADD_FAILURE() << "expected a failure";
    return Error::generic(QString());
}

// A body of `pieces` pieces of `size` bytes, counting how often the client asked.
struct CountingSource {
    QByteArray buffer;
    int left;
    int asked = 0;
    BodySource source()
    {
        return [this]() -> std::optional<QByteArrayView> {
            ++asked;
            if (left == 0) return std::nullopt;
            --left;
            return QByteArrayView(buffer);
        };
    }
};

} // namespace

TEST(HttpClient, GetGivesStatusHeadersAndBodyAndReusesTheConnection)
{
    FakeHttpServer server([](const FakeRequest &r) {
        FakeReply reply = FakeReply::ok("hello " + r.path);
        reply.headers.emplace_back("X-Thing", "42");
        return reply;
    });
    HttpClient client;
    auto response = runTask([&]() -> QCoro::Task<HttpResponse> { co_return co_await client.get(at(server, "/a"), 2s); }());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello /a");
    EXPECT_EQ(response.header("x-thing"), "42");
    runTask([&]() -> QCoro::Task<void> { co_await client.get(at(server, "/b"), 2s); }());
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.lastRequest().header("expect"), QByteArray());
}

TEST(HttpClient, StreamedBodyIsCountedWithoutKeepingIt)
{
    FakeHttpServer server;
    HttpClient client;
    qint64 total = 0;
    int pieces = 0;
    runTask([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.url = at(server, "/api/garbage?ckSize=3");
        request.keepBody = false;
        HttpResponseStream stream = co_await client.send(request, 2s);
        EXPECT_EQ(stream.status(), 200);
        while (auto piece = co_await stream.read(2s)) {
            EXPECT_TRUE(piece->data.isEmpty());
            total += piece->size;
            ++pieces;
        }
    }());
    EXPECT_EQ(total, 3 * 1024 * 1024);
    EXPECT_GT(pieces, 1);
}

TEST(HttpClient, AbandoningABodyClosesItsConnection)
{
    FakeHttpServer server;
    HttpClient client;
    runTask([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.url = at(server, "/api/garbage?ckSize=64");
        request.keepBody = false;
        HttpResponseStream stream = co_await client.send(request, 2s);
        auto piece = co_await stream.read(2s);
        EXPECT_TRUE(piece && piece->size > 0);
        stream.abandon();
        EXPECT_FALSE(co_await stream.read(2s)); // nothing more after abandoning
    }());
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    // The next request needs a connection of its own.
    auto response = runTask([&]() -> QCoro::Task<HttpResponse> { co_return co_await client.get(at(server, "/api/empty"), 2s); }());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(server.connections(), 2);
}

TEST(HttpClient, StreamedUploadIsChunkedAndPulledPieceByPiece)
{
    FakeHttpServer server([](const FakeRequest &) {
        FakeReply reply = FakeReply::ok("done");
        reply.keepBody = true;
        return reply;
    });
    for (const qint64 sendQueue : {qint64(0), qint64(64 * 1024)}) {
        SCOPED_TRACE(sendQueue);
        HttpClient client;
        CountingSource body{QByteArray(100 * 1024, 'u'), 30};
        auto response = runTask([&]() -> QCoro::Task<QByteArray> {
            HttpRequest request;
            request.method = "POST";
            request.url = at(server, "/api/empty");
            request.bodySource = body.source();
            request.sendQueueBytes = sendQueue;
            HttpResponseStream stream = co_await client.send(request, 5s);
            co_return co_await stream.readAll(5s);
        }());
        EXPECT_EQ(response, "done");
        EXPECT_TRUE(server.lastRequest().chunked);
        EXPECT_EQ(server.lastRequest().header("expect"), QByteArray());
        EXPECT_EQ(server.lastBody(), QByteArray(30 * 100 * 1024, 'u'));
        EXPECT_EQ(body.asked, 31); // each piece once, then the end
    }
}

TEST(HttpClient, SendQueueBoundsWhatAnUnreadUploadTakesFromItsSource)
{
    // A peer that never accepts, so never reads, with a small receive buffer: everything
    // the source gave beyond that waits in the client.
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    const int small = 16 * 1024;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(peer, 1), 0);
    ::getsockname(peer, reinterpret_cast<sockaddr *>(&addr), &len);
    const auto closePeer = qScopeGuard([peer] { ::close(peer); });

    HttpClient client;
    auto trigger = std::make_shared<AbortTrigger>();
    const QByteArray piece(16 * 1024, 'u');
    qint64 given = 0;
    qint64 givenBeforeAbort = 0;
    QTimer::singleShot(500, [&] { givenBeforeAbort = given; trigger->fire(); });
    const Error error = failureOf([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/empty").arg(ntohs(addr.sin_port)));
        request.abortTrigger = trigger;
        request.sendQueueBytes = 64 * 1024;
        request.bodySource = [&]() -> std::optional<QByteArrayView> { given += piece.size(); return QByteArrayView(piece); };
        co_await client.send(request, std::nullopt);
    });
    EXPECT_EQ(error.toString(), QStringLiteral("ClientException: request aborted"));
    // The peer's buffer, 64 KiB in curl's upload buffer and up to as much unsent in the
    // socket; without the bound the client takes megabytes (3 MiB here).
    EXPECT_GE(givenBeforeAbort, 16 * 1024);
    EXPECT_LT(givenBeforeAbort, 512 * 1024);
}

TEST(HttpClient, EarlyErrorReplyStopsTheUpload)
{
    FakeHttpServer server([](const FakeRequest &) {
        FakeReply reply = FakeReply::withStatus(409, R"({"error":"busy"})");
        reply.early = true;
        return reply;
    });
    HttpClient client;
    int asked = 0;
    QByteArray chunk(64 * 1024, 'u');
    auto [status, body] = runTask([&]() -> QCoro::Task<std::pair<int, QByteArray>> {
        HttpRequest request;
        request.method = "POST";
        request.url = at(server, "/api/empty");
        request.bodySource = [&]() -> std::optional<QByteArrayView> { ++asked; return QByteArrayView(chunk); };
        HttpResponseStream stream = co_await client.send(request, 5s);
        co_return std::pair{stream.status(), co_await stream.readAll(5s)};
    }());
    EXPECT_EQ(status, 409);
    EXPECT_EQ(body, R"({"error":"busy"})");
    const int askedAtEnd = asked;
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(asked, askedAtEnd); // an endless body is no longer pulled
}

TEST(HttpClient, AbortTriggerFailsTheUploadInFlight)
{
    FakeHttpServer server([](const FakeRequest &) { FakeReply r; r.silent = true; return r; });
    HttpClient client;
    auto trigger = std::make_shared<AbortTrigger>();
    QByteArray chunk(64 * 1024, 'u');
    QTimer::singleShot(100, [trigger] { trigger->fire(); });
    const Error error = failureOf([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.method = "POST";
        request.url = at(server, "/api/empty");
        request.abortTrigger = trigger;
        request.bodySource = [&]() -> std::optional<QByteArrayView> { return QByteArrayView(chunk); };
        co_await client.send(request, std::nullopt);
    });
    EXPECT_EQ(error.toString(), QStringLiteral("ClientException: request aborted"));
}

TEST(HttpClient, TimeLimitsNameTheLimitAndCloseTheConnection)
{
    FakeHttpServer server([](const FakeRequest &r) {
        FakeReply reply;
        if (r.path == "/silent") reply.silent = true;
        else reply.stallBody = true;
        return reply;
    });
    HttpClient client;
    const Error noReply = failureOf([&]() -> QCoro::Task<void> { co_await client.get(at(server, "/silent"), 150ms); });
    EXPECT_EQ(noReply.kind(), Error::Kind::Timeout);
    EXPECT_EQ(noReply.toString(), QStringLiteral("TimeoutException: no complete response within 150 ms"));
    EXPECT_TRUE(friendlyErrorMessage(noReply).startsWith(QStringLiteral("The other device stopped responding.")));

    const Error noData = failureOf([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.url = at(server, "/stalled");
        HttpResponseStream stream = co_await client.send(request, 2s);
        co_await stream.read(120ms);
    });
    EXPECT_EQ(noData.toString(), QStringLiteral("TimeoutException: no data within 120 ms"));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
}

TEST(HttpClient, ConnectionFailuresCarryTheirOsErrors)
{
    // A port with nothing listening.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    HttpClient client;
    const Error refused = failureOf([&]() -> QCoro::Task<void> {
        co_await client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), 2s);
    });
    EXPECT_EQ(refused.kind(), Error::Kind::Socket);
    EXPECT_EQ(refused.osErrorCode(), 111);
    EXPECT_TRUE(refused.toString().contains(QStringLiteral("Connection refused"))) << refused.toString().toStdString();
    EXPECT_TRUE(refused.toString().contains(QStringLiteral("errno = 111")));
    EXPECT_TRUE(friendlyErrorMessage(refused).startsWith(QStringLiteral("Nothing answered at that address.")));
}

// Failures curl reports that a loopback test cannot provoke safely, and how the user
// will read them.
TEST(HttpClient, CurlFailuresMapToTheErrorFamily)
{
    const QUrl url(QStringLiteral("http://printer.local:52520/api/info"));
    struct Case {
        CURLcode code;
        const char *detail;
        long osErrno;
        Error::Kind kind;
        const char *text;
        const char *sentenceStart;
    };
    const Case cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: printer.local", 0, Error::Kind::Socket,
         "SocketException: Failed host lookup: 'printer.local'", "That name could not be looked up."},
        {CURLE_COULDNT_CONNECT, "Failed to connect", 113, Error::Kind::Socket,
         "SocketException: Connection failed (address = printer.local, port = 52520) (OS Error: No route to host, errno = 113)",
         "That address is not reachable"},
        {CURLE_RECV_ERROR, "Recv failure: Connection reset by peer", 104, Error::Kind::Socket,
         "SocketException: Receive failed (address = printer.local, port = 52520) (OS Error: Connection reset by peer, errno = 104)",
         "The connection dropped part-way through."},
        {CURLE_SEND_ERROR, "Send failure: Broken pipe", 32, Error::Kind::Socket,
         "SocketException: Send failed (address = printer.local, port = 52520) (OS Error: Broken pipe, errno = 32)",
         "The connection dropped part-way through."},
        {CURLE_PARTIAL_FILE, "transfer closed with 10 bytes remaining to read", 0, Error::Kind::HttpClient,
         "ClientException: Connection closed while receiving data", "The connection dropped part-way through."},
        {CURLE_GOT_NOTHING, "Empty reply from server", 0, Error::Kind::HttpClient,
         "ClientException: Connection closed before full header was received", "The connection dropped part-way through."},
        {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 5000 milliseconds", 0, Error::Kind::Timeout,
         "TimeoutException: Connection timed out after 5000 milliseconds", "The other device stopped responding."},
        {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: self-signed certificate", 0, Error::Kind::Tls,
         "HandshakeException: SSL certificate problem: self-signed certificate", "The secure connection could not be established."},
        {CURLE_WEIRD_SERVER_REPLY, "", 0, Error::Kind::HttpProtocol,
         "HttpException: Invalid response: Weird server reply", "The connection failed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Error e = curlError(c.code, QByteArrayView(c.detail), c.osErrno, url);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.curlCode(), int(c.code));
        EXPECT_EQ(e.toString(), QString::fromUtf8(c.text));
        EXPECT_TRUE(friendlyErrorMessage(e).startsWith(QString::fromUtf8(c.sentenceStart)))
            << friendlyErrorMessage(e).toStdString();
    }

    // Under a German locale the system's words change and the sentences do not.
    test::GermanMessages german;
    if (!german.unavailable().empty()) GTEST_SKIP() << german.unavailable();
    for (const Case &c : cases) {
        const Error e = curlError(c.code, QByteArrayView(c.detail), c.osErrno, url);
        SCOPED_TRACE(e.toString().toStdString());
        EXPECT_TRUE(friendlyErrorMessage(e).startsWith(QString::fromUtf8(c.sentenceStart)))
            << friendlyErrorMessage(e).toStdString();
    }
}

TEST(HttpClient, ADropInTheMiddleOfABodyIsAClosedConnection)
{
    FakeHttpServer server([](const FakeRequest &) {
        FakeReply reply = FakeReply::stream(4 * 1024 * 1024);
        reply.dropAfter = 300 * 1024;
        return reply;
    });
    HttpClient client;
    qint64 received = 0;
    const Error error = failureOf([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.url = at(server, "/api/garbage");
        request.keepBody = false;
        HttpResponseStream stream = co_await client.send(request, 2s);
        while (auto piece = co_await stream.read(2s)) received += piece->size;
    });
    EXPECT_EQ(received, 300 * 1024); // what came before the drop is handed out first
    const QString text = error.toString();
    EXPECT_TRUE(text.contains(QStringLiteral("Connection closed")) || text.contains(QStringLiteral("Connection reset")))
        << text.toStdString();
    EXPECT_TRUE(friendlyErrorMessage(error).startsWith(QStringLiteral("The connection dropped part-way through.")));
}

TEST(HttpClient, GarbageInsteadOfHttpOrTlsIsAProtocolOrHandshakeFailure)
{
    QTcpServer garbage;
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&garbage, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = garbage.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("garbage garbage garbage\r\n\r\n");
            });
        }
    });
    HttpClient client;
    const Error plain = failureOf([&]() -> QCoro::Task<void> {
        co_await client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(garbage.serverPort())), 2s);
    });
    EXPECT_EQ(plain.kind(), Error::Kind::HttpProtocol) << plain.toString().toStdString();
    const Error tls = failureOf([&]() -> QCoro::Task<void> {
        co_await client.get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(garbage.serverPort())), 2s);
    });
    EXPECT_EQ(tls.kind(), Error::Kind::Tls) << tls.toString().toStdString();
    EXPECT_TRUE(tls.toString().startsWith(QStringLiteral("HandshakeException: ")));
    EXPECT_TRUE(friendlyErrorMessage(tls).startsWith(QStringLiteral("The secure connection could not be established.")));
    EXPECT_TRUE(friendlyErrorMessage(plain).startsWith(QStringLiteral("The connection failed.")));
}

TEST(HttpClient, HttpsRefusesACertificateNoTrustedAuthoritySigned)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        GTEST_SKIP() << "openssl could not make a test certificate";
    }
    QFile keyFile(key), certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    // The client checks the certificate against the system's authorities: a self-made
    // one is turned away.
    HttpClient client;
    const Error error = failureOf([&]() -> QCoro::Task<void> {
        co_await client.get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort())), 5s);
    });
    EXPECT_EQ(error.kind(), Error::Kind::Tls) << error.toString().toStdString();
    EXPECT_TRUE(error.toString().contains(QStringLiteral("certificate"))) << error.toString().toStdString();
}

TEST(HttpClient, OversizedBodyIsRefused)
{
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::ok(QByteArray(300 * 1024, 'b')); });
    HttpClient client;
    const Error error = failureOf([&]() -> QCoro::Task<void> {
        HttpRequest request;
        request.url = at(server, "/big");
        request.maxBodyBytes = 100 * 1024;
        HttpResponseStream stream = co_await client.send(request, 2s);
        co_await stream.readAll(2s);
    });
    EXPECT_EQ(error.toString(), QStringLiteral("ClientException: response body larger than 102400 bytes"));
}

TEST(HttpClient, ClosingFailsRequestsInFlightAndLaterOnes)
{
    FakeHttpServer server([](const FakeRequest &) { FakeReply r; r.silent = true; return r; });
    HttpClient client;
    QTimer::singleShot(100, [&] { client.close(); });
    const Error inFlight = failureOf([&]() -> QCoro::Task<void> { co_await client.get(at(server, "/x"), 5s); });
    EXPECT_EQ(inFlight.toString(), QStringLiteral("ClientException: HTTP client was closed"));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    const Error later = failureOf([&]() -> QCoro::Task<void> { co_await client.get(at(server, "/x"), 5s); });
    EXPECT_EQ(later.toString(), QStringLiteral("ClientException: HTTP client was closed"));
}

// A coroutine whose frame the test destroys by hand, wherever it is suspended.
struct Detached {
    struct promise_type {
        Detached get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

TEST(HttpClient, ACoroutineDestroyedWhileWaitingLeavesNothingBehind)
{
    FakeHttpServer server([](const FakeRequest &) { FakeReply r; r.stallBody = true; return r; });
    HttpClient client;
    bool reading = false;
    bool resumed = false;
    auto body = [&]() -> Detached { // named: the frame refers to its captures
        HttpRequest request;
        request.url = at(server, "/stalled");
        HttpResponseStream stream = co_await client.send(request, 2s);
        reading = true;
        co_await stream.read(std::nullopt); // never answered
        resumed = true;
    };
    Detached reader = body();
    ASSERT_TRUE(waitUntil([&] { return reading; }));
    reader.handle.destroy(); // the stream goes with the frame: its connection closes
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_FALSE(resumed);
}
