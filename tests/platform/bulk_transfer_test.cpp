// The bulk transfers' own HTTP: reply heads and chunk lines read from bytes, then whole
// exchanges against a peer that writes a scripted reply in pieces (short reads, a refusal,
// missing or wrong lengths, a reset or silence mid-body), and uploads sent from the memory
// file against the test server.
#include "platform/bulk_transfer.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// Answers every connection with the same pieces, one every 5 ms, then resets the
// connection, closes it or leaves it open.
class ScriptedPeer {
public:
    enum class End { close, reset, stayOpen };

    ScriptedPeer(std::vector<QByteArray> pieces, End end) : m_pieces(std::move(pieces)), m_end(end)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                play(socket, 0);
            }
        });
    }
    QUrl url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }

private:
    void play(QTcpSocket *socket, size_t next)
    {
        if (next < m_pieces.size()) {
            socket->write(m_pieces[next]);
            socket->flush();
            QTimer::singleShot(5ms, socket, [this, socket, next] { play(socket, next + 1); });
            return;
        }
        if (m_end == End::reset) {
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket->abort();
        } else if (m_end == End::close) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    std::vector<QByteArray> m_pieces;
    End m_end;
};

struct Exchange {
    int status = 0;
    qint64 discarded = 0;
    int pieces = 0;
    QByteArray body;
    std::optional<Error> failure;
};

// GET and then the body, discarded for a 200 and kept otherwise.
Exchange getFrom(QUrl url, std::chrono::milliseconds limit = 2s, std::shared_ptr<AbortTrigger> trigger = {})
{
    Exchange out;
    BulkConnection connection;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            const BulkReplyHead head = co_await connection.get(url, {}, limit, trigger);
            out.status = head.status;
            if (head.status == 200) {
                co_await connection.discardBody(
                    [&out](qint64 n) {
                        out.discarded += n;
                        ++out.pieces;
                        return true;
                    },
                    limit);
            } else {
                out.body = co_await connection.readBody(1024, limit);
            }
        } catch (const Error &e) {
            out.failure = e;
        }
    };
    runTask(body(), 20s);
    return out;
}

} // namespace

TEST(BulkReply, HeadsAreReadOrRefusedWholeFromTheirBytes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        BulkParse state;
        int status = 0;
        std::optional<qint64> length;
        bool chunked = false;
        bool keepAlive = true;
    };
    const Case cases[] = {
        {"declared length", "HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\nxx", BulkParse::complete, 200, 4194304},
        {"bare line feeds", "HTTP/1.1 409 Conflict\nContent-Length: 16\n\n", BulkParse::complete, 409, 16},
        {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n",
         BulkParse::complete, 200, std::nullopt, true},
        {"closing", "HTTP/1.1 200 OK\r\nConnection: close\r\ncontent-length: 0\r\n\r\n", BulkParse::complete, 200, 0,
         false, false},
        {"HTTP/1.0 closes", "HTTP/1.0 200 OK\r\n\r\n", BulkParse::complete, 200, std::nullopt, false, false},
        {"no reason phrase", "HTTP/1.1 204\r\n\r\n", BulkParse::complete, 204},
        {"head not ended", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", BulkParse::incomplete},
        {"status line not ended", "HTTP/1.1 20", BulkParse::incomplete},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", BulkParse::malformed},
        {"HTTP/2 status", "HTTP/2.0 200 OK\r\n\r\n", BulkParse::malformed},
        {"letters in the status", "HTTP/1.1 2x0 OK\r\n\r\n", BulkParse::malformed},
        {"length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\n", BulkParse::malformed},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", BulkParse::malformed},
        {"two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n",
         BulkParse::malformed},
        {"a coding we cannot read", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", BulkParse::malformed},
        {"folded header", "HTTP/1.1 200 OK\r\nA: b\r\n c\r\n\r\n", BulkParse::malformed},
        {"header without colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", BulkParse::malformed},
        {"endless header", "HTTP/1.1 200 OK\r\nX: " + QByteArray(kBulkMaxHeadBytes, 'a'), BulkParse::malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BulkHeadReading reading = readBulkReplyHead(c.bytes);
        EXPECT_EQ(reading.state, c.state) << reading.problem.toStdString();
        if (c.state != BulkParse::complete) continue;
        EXPECT_EQ(reading.head.status, c.status);
        EXPECT_EQ(reading.head.contentLength, c.length);
        EXPECT_EQ(reading.head.chunked, c.chunked);
        EXPECT_EQ(reading.head.keepAlive, c.keepAlive);
        EXPECT_EQ(c.bytes.mid(reading.headBytes), c.name == std::string_view("declared length") ? "xx" : "");
    }
}

TEST(BulkReply, ChunkLinesAndTrailers)
{
    struct Case {
        QByteArray bytes;
        BulkParse state;
        qint64 size = 0;
        qsizetype lineBytes = 0;
    };
    const Case lines[] = {
        {"10000\r\ndata", BulkParse::complete, 0x10000, 7},
        {"1aF;name=value\r\n", BulkParse::complete, 0x1af, 16},
        {"0\n", BulkParse::complete, 0, 2},
        {"ff", BulkParse::incomplete},
        {"\r\n", BulkParse::malformed},
        {"xyz\r\n", BulkParse::malformed},
        {"fffffffffffffffff\r\n", BulkParse::malformed}, // beyond 64 bits
    };
    for (const Case &c : lines) {
        SCOPED_TRACE(c.bytes.toStdString());
        const BulkChunkLine line = readBulkChunkLine(c.bytes);
        EXPECT_EQ(line.state, c.state);
        if (c.state == BulkParse::complete) {
            EXPECT_EQ(line.size, c.size);
            EXPECT_EQ(line.lineBytes, c.lineBytes);
        }
    }
    EXPECT_EQ(readBulkTrailer("\r\nnext").lineBytes, 2);
    EXPECT_EQ(readBulkTrailer("X-Sum: 1\r\n\r\n").lineBytes, 12);
    EXPECT_EQ(readBulkTrailer("X-Sum: 1\r\n").state, BulkParse::incomplete);
}

TEST(BulkConnection, ReadsEachScriptedReplyAsItsFramingSays)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n";
    const QByteArray big(300000, 'x');
    struct Case {
        const char *name;
        std::vector<QByteArray> pieces;
        ScriptedPeer::End end;
        int status;
        qint64 discarded;
        QByteArray body;
        std::optional<Error::Kind> failure;
        std::optional<int> osError = std::nullopt;
    };
    const Case cases[] = {
        {"head and body in short pieces", {"HTT", "P/1.1 200 OK\r\nConte", "nt-Length: 300000\r\n", "\r\n" + big.left(7),
                                           big.mid(7, 100000), big.mid(100007)},
         ScriptedPeer::End::stayOpen, 200, 300000, {}, std::nullopt},
        {"chunked in odd places", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4", "\r\nabcd\r", "\n10000;x\r\n",
                                   big.left(0x10000), "\r\n0\r\n", "\r\n"},
         ScriptedPeer::End::stayOpen, 200, 4 + 0x10000, {}, std::nullopt},
        {"a refusal with its body", {"HTTP/1.1 409 Conflict\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n",
                                     "{\"error\":\"busy\"}"},
         ScriptedPeer::End::stayOpen, 409, 0, "{\"error\":\"busy\"}", std::nullopt},
        {"no length", {"HTTP/1.1 200 OK\r\n\r\n", big}, ScriptedPeer::End::close, 200, 0, {}, Error::Kind::HttpProtocol},
        {"shorter than its length", {head, big.left(1000)}, ScriptedPeer::End::close, 200, 1000, {},
         Error::Kind::HttpProtocol},
        {"chunk longer than its size", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n"},
         ScriptedPeer::End::stayOpen, 200, 2, {}, Error::Kind::HttpProtocol},
        {"reset mid-body", {head, big.left(50000)}, ScriptedPeer::End::reset, 200, 50000, {}, Error::Kind::Socket,
         ECONNRESET},
        {"a body that never ends", {head, big.left(1000)}, ScriptedPeer::End::stayOpen, 200, 1000, {},
         Error::Kind::Timeout},
        {"a head that never ends", {"HTTP/1.1 200 OK\r\n"}, ScriptedPeer::End::stayOpen, 0, 0, {}, Error::Kind::Timeout},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n\r\n"}, ScriptedPeer::End::stayOpen, 0, 0, {}, Error::Kind::HttpProtocol},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.pieces, c.end);
        const Exchange out = getFrom(peer.url("/api/garbage?ckSize=4"), 400ms);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.discarded, c.discarded);
        EXPECT_EQ(out.body, c.body);
        ASSERT_EQ(out.failure.has_value(), c.failure.has_value()) << (out.failure ? out.failure->toString().toStdString() : "");
        if (c.failure) {
            EXPECT_EQ(out.failure->kind(), *c.failure) << out.failure->toString().toStdString();
            if (c.osError) {
                EXPECT_EQ(out.failure->osErrorCode(), c.osError);
            }
        }
    }
}

TEST(BulkConnection, KeepsItsConnectionAndGivesUpABodyWhenTold)
{
    FakeHttpServer server;
    BulkConnection connection;
    const QUrl url(server.baseUrl() + QStringLiteral("/api/garbage?ckSize=1"));
    qint64 total = 0;
    runTask([&]() -> QCoro::Task<void> {
        for (int i = 0; i < 3; ++i) {
            const BulkReplyHead head = co_await connection.get(url, {}, 2s, {});
            EXPECT_EQ(head.status, 200);
            co_await connection.discardBody([&total](qint64 n) { total += n; return true; }, 2s);
        }
    }());
    EXPECT_EQ(total, 3 << 20);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.requests("GET", "/api/garbage"), 3);

    // Given up after the first piece: the next request goes over a new connection.
    runTask([&]() -> QCoro::Task<void> {
        co_await connection.get(url, {}, 2s, {});
        co_await connection.discardBody([](qint64) { return false; }, 2s);
        const BulkReplyHead again = co_await connection.get(url, {}, 2s, {});
        EXPECT_EQ(again.status, 200);
    }());
    EXPECT_EQ(server.connections(), 2);
}

TEST(BulkConnection, AnAbortTriggerEndsAWaitingRequest)
{
    ScriptedPeer peer({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"}, ScriptedPeer::End::stayOpen);
    auto trigger = std::make_shared<AbortTrigger>();
    QTimer::singleShot(100ms, [trigger] { trigger->fire(); });
    const Exchange out = getFrom(peer.url("/api/garbage"), 5s, trigger);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->kind(), Error::Kind::HttpClient);
    EXPECT_EQ(out.failure->toString(), QStringLiteral("ClientException: request aborted"));
}

TEST(BulkConnection, UploadsAChunkedBodyFromTheMemoryFileUntilTold)
{
    QByteArray payload(4 * 65536, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
    const auto file = BulkUploadFile::make(payload, 65536);
    EXPECT_EQ(file->frameBytes(), 7 + 65536 + 2);
    EXPECT_EQ(file->payloadWithin(7), 0);
    EXPECT_EQ(file->payloadWithin(file->frameBytes() + 10), 65536 + 3);

    struct Case {
        const char *name;
        qint64 stopAfter; // data bytes before more() says no
        bool keepBody;
    };
    for (const Case c : {Case{"the file twice and a bit", 9 * 65536 + 1, true}, Case{"nothing", 0, false}}) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server([&c](const FakeRequest &) {
            FakeReply reply = FakeReply::ok("done");
            reply.keepBody = c.keepBody;
            return reply;
        });
        BulkConnection connection;
        qint64 sent = 0;
        BulkBodyPace pace{[&] { return sent < c.stopAfter; }, [&](qint64 n) { sent += n; }};
        const QUrl url(server.baseUrl() + QStringLiteral("/api/empty"));
        const auto [status, body] = runTask([&]() -> QCoro::Task<std::pair<int, QByteArray>> {
            const BulkReplyHead head = co_await connection.post(url, {}, file, pace, 0, {});
            const QByteArray text = co_await connection.readBody(1024, 2s);
            co_return std::pair{head.status, text};
        }());
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, "done");
        // Whole chunks only: the one in progress is finished before the body ends. What one
        // send took beyond the stop is sent too, and counted.
        EXPECT_EQ(sent % 65536, 0);
        EXPECT_GE(sent, c.stopAfter);
        EXPECT_EQ(server.bodyBytesReceived(), sent);
        EXPECT_TRUE(server.lastRequest().chunked);
        if (c.stopAfter == 0) {
            EXPECT_EQ(sent, 0);
        }
        if (c.keepBody) {
            EXPECT_EQ(server.lastBody().left(payload.size()), payload);
            EXPECT_EQ(server.lastBody().mid(payload.size() * 2, payload.size()), payload);
        }
    }
}

TEST(BulkConnection, AnUploadRefusedBeforeItsBodyEndsGivesTheRefusal)
{
    FakeHttpServer server([](const FakeRequest &) {
        FakeReply busy = FakeReply::withStatus(409, "{\"error\":\"busy\"}");
        busy.early = true;
        return busy;
    });
    const auto file = BulkUploadFile::make(QByteArray(65536, 'u'), 65536);
    BulkConnection connection;
    const QUrl url(server.baseUrl() + QStringLiteral("/api/empty"));
    const int status = runTask([&]() -> QCoro::Task<int> {
        // An endless body: only the reply can end it.
        const BulkReplyHead head = co_await connection.post(url, {}, file, BulkBodyPace{[] { return true; }, {}}, 0, {});
        co_return head.status;
    }());
    EXPECT_EQ(status, 409);
}
