#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the client side. Each request is
// answered by a handler that picks a reply, including ones that misbehave: a reply sent
// before the request body has arrived, a body that never comes, a connection dropped in
// the middle of a body, or silence. It runs on the test's own event loop.
#include "support/fake_exchange.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace norvalin::test {

struct FakeReply {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;           // sent with Content-Length
    qint64 streamBytes = -1;   // >= 0: a chunked body of this many bytes instead
    qint64 dropAfter = -1;     // >= 0: abort the connection after this many body bytes
    bool early = false;        // reply once the head is in, before the request body
    bool silent = false;       // never answer; the connection stays open
    bool stallBody = false;    // send the head of a chunked body, then nothing
    bool keepBody = false;     // keep the request body for lastBody()
    // A streamed body at a known pace: burstBytes go out at once, then paceBytes every
    // paceMs (while paceBytes > 0).
    qint64 burstBytes = 0;
    qint64 paceBytes = 0;
    int paceMs = 100;
    // Hostile framing of a streamed body. endlessHeaders: after the status line, header
    // lines without end (as fast as the peer reads). oneChunk: the head of a single chunk
    // of this hex size (say "2540BE400", 10 GB), whose data is the stream's bytes.
    // declaredLength >= 0: a Content-Length body of that size instead of chunks.
    bool endlessHeaders = false;
    QByteArray oneChunk;
    qint64 declaredLength = -1;

    static FakeReply ok(QByteArray body = {}) { FakeReply r; r.body = std::move(body); return r; }
    static FakeReply withStatus(int code, QByteArray body = {}) { FakeReply r; r.status = code; r.body = std::move(body); return r; }
    static FakeReply stream(qint64 bytes) { FakeReply r; r.streamBytes = bytes; return r; }
    // A body of this many bytes with its Content-Length, sent piece by piece as a stream is.
    static FakeReply sized(qint64 bytes) { FakeReply r = stream(bytes); r.declaredLength = bytes; return r; }
    // One byte every tickMs, as the data of one huge chunk or of a long Content-Length body.
    static FakeReply trickle(int tickMs, QByteArray chunkSize, qint64 length = -1)
    {
        FakeReply r = paced(1 << 30, 0, 1, tickMs);
        r.oneChunk = std::move(chunkSize);
        r.declaredLength = length;
        return r;
    }
    static FakeReply paced(qint64 bytes, qint64 burst, qint64 perTick, int tickMs)
    {
        FakeReply r = stream(bytes);
        r.burstBytes = burst;
        r.paceBytes = perTick;
        r.paceMs = tickMs;
        return r;
    }
};

// Body bytes that moved at one moment: read from a request or written for a streamed reply.
struct MovedBytes {
    std::chrono::steady_clock::time_point at;
    qint64 bytes = 0;
};

class FakeHttpServer : public QObject, public FakeExchange {
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    // Listens on 127.0.0.1 at a free port. The default handler speaks the measurement
    // protocol: api/empty (GET and POST) and api/garbage?ckSize=N, whose body declares its
    // length as the application's server does.
    explicit FakeHttpServer(Handler handler = {});
    ~FakeHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    static FakeReply protocolReply(const FakeRequest &request);

    // What the server saw (and connections(), openConnections()).
    int requests(const QByteArray &method, const QByteArray &path) const;
    qint64 bodyBytesReceived() const { return m_bodyBytes; }
    QByteArray lastBody() const { return m_lastBody; }
    FakeRequest lastRequest() const { return m_lastRequest; }
    // Every piece of request body as it was read, and of streamed reply bodies as it was
    // handed to the socket, in order.
    const std::vector<MovedBytes> &receiveLog() const { return m_receiveLog; }
    const std::vector<MovedBytes> &sendLog() const { return m_sendLog; }

private:
    struct Connection;
    void accept();
    bool requestArrived(FakeConnection *c, const FakeRequest &request) override;
    void startReply(FakeConnection *c) override;
    void pump(FakeConnection *c) override;
    qint64 takeBody(FakeConnection *c, QByteArrayView data) override;

    QTcpServer m_server;
    Handler m_handler;
    QHash<QByteArray, int> m_requestCounts;
    qint64 m_bodyBytes = 0;
    QByteArray m_lastBody;
    FakeRequest m_lastRequest;
    std::vector<MovedBytes> m_receiveLog;
    std::vector<MovedBytes> m_sendLog;
};

} // namespace norvalin::test
