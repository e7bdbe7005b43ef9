#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the client side. Each request is
// answered by a handler that picks a reply, including ones that misbehave: a reply sent
// before the request body has arrived, a body that never comes, a connection dropped in
// the middle of a body, or silence. It runs on the test's own event loop.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace norvalin::test {

struct FakeRequest {
    QByteArray method;
    QByteArray path;  // without the query, e.g. "/api/empty"
    QByteArray query; // without the '?'
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    bool chunked = false;
    qint64 contentLength = 0;
    QByteArray header(const QByteArray &lowerName) const;
};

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

    static FakeReply ok(QByteArray body = {}) { FakeReply r; r.body = std::move(body); return r; }
    static FakeReply withStatus(int code, QByteArray body = {}) { FakeReply r; r.status = code; r.body = std::move(body); return r; }
    static FakeReply stream(qint64 bytes) { FakeReply r; r.streamBytes = bytes; return r; }
};

class FakeHttpServer : public QObject {
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    // Listens on 127.0.0.1 at a free port. The default handler speaks the measurement
    // protocol: api/empty (GET and POST) and api/garbage?ckSize=N.
    explicit FakeHttpServer(Handler handler = {});
    ~FakeHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    static FakeReply protocolReply(const FakeRequest &request);

    // What the server saw.
    int connections() const { return m_connections; }
    int requests(const QByteArray &method, const QByteArray &path) const;
    qint64 bodyBytesReceived() const { return m_bodyBytes; }
    QByteArray lastBody() const { return m_lastBody; }
    FakeRequest lastRequest() const { return m_lastRequest; }
    int openConnections() const;

private:
    struct Connection;
    void accept();
    void onReadable(Connection *c);
    void parse(Connection *c);
    bool parseHead(Connection *c);
    bool consumeBody(Connection *c);
    void startReply(Connection *c);
    void pump(Connection *c);
    void finishExchange(Connection *c);
    void drop(Connection *c);
    void purge();

    QTcpServer m_server;
    Handler m_handler;
    std::vector<Connection *> m_live;
    std::vector<Connection *> m_dead;
    QHash<QByteArray, int> m_requestCounts;
    int m_connections = 0;
    qint64 m_bodyBytes = 0;
    QByteArray m_lastBody;
    FakeRequest m_lastRequest;
};

} // namespace norvalin::test
