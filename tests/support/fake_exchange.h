#pragma once
// What the tests' fake HTTP/1.1 servers share: their connections and the reading of each
// request on them. A request's head is parsed, its body (Content-Length or chunked) read
// piece by piece, and the server says what happens in between through its hooks: what a
// request is answered with, what a body piece counts as, when a reply's next piece goes out.
// A keep-alive connection then reads its next request. Connections go away when their peer
// closes them and are deleted once the loop is back at the top, since that happens inside
// the socket's own signals.
#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

class QObject;
class QTcpSocket;

namespace norvalin::test {

struct FakeRequest {
    QByteArray method;
    QByteArray path;  // without the query, e.g. "/api/empty"
    QByteArray query; // without the '?'
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    bool chunked = false;
    qint64 contentLength = 0;
    // The first header of that name; empty when there is none.
    QByteArray header(const QByteArray &lowerName) const;
};

// One connection; each server adds what its replies need.
struct FakeConnection {
    virtual ~FakeConnection() = default;

    QTcpSocket *socket = nullptr;
    QByteArray in;
    enum class State { Head, Body, Done } state = State::Head;
    bool replied = false;         // head of the reply sent (or the reply withheld)
    bool bodyDone = false;        // request body fully read
    bool chunkedIn = false;       // the request body is chunked
    qint64 remaining = 0;         // of a Content-Length body or the current chunk
    enum class Chunk { Size, Data, DataEnd, Trailer } chunk = Chunk::Size;
    bool streaming = false;       // a reply body is still going out piece by piece
    bool stopReading = false;     // the server reads nothing more from the socket
    bool closeAfterReply = false; // closed once the exchange is over instead of kept alive
    bool dead = false;            // the socket went away; deleted on the next loop turn
};

class FakeExchange {
public:
    FakeExchange(const FakeExchange &) = delete;
    FakeExchange &operator=(const FakeExchange &) = delete;

    // TCP connections accepted, and those still open.
    int connections() const { return m_connections; }
    int openConnections() const { return int(m_live.size()); }

protected:
    // context: the server object that receives the sockets' signals.
    explicit FakeExchange(QObject *context) : m_context(context) {}
    // The server's destructor calls closeConnections() while its hooks still exist.
    virtual ~FakeExchange();

    // Takes c (and its socket) over and follows its socket: reading, written bytes, the end.
    void adopt(FakeConnection *c);
    // Reads what arrived: the head, then the body, then the reply.
    void parse(FakeConnection *c);
    // The reply went out: the next request, or the end of the connection.
    void finishExchange(FakeConnection *c);
    void drop(FakeConnection *c);
    void closeConnections();

    // A request's head is in (its per-request state is reset). True: reply before its body.
    virtual bool requestArrived(FakeConnection *c, const FakeRequest &request) = 0;
    virtual void startReply(FakeConnection *c) = 0;
    // The socket took bytes: the next pieces of a streamed reply.
    virtual void pump(FakeConnection *c) = 0;
    // Some of the body arrived: how much of it the server takes now (at most data.size()).
    virtual qint64 takeBody(FakeConnection *c, QByteArrayView data) = 0;
    // What was taken has left the input; finished: the whole body.
    virtual void bodyRead(FakeConnection *, bool /*finished*/) {}

private:
    void onReadable(FakeConnection *c);
    bool parseHead(FakeConnection *c, FakeRequest &request);
    bool consumeBody(FakeConnection *c);
    void purge();

    QObject *m_context;
    std::vector<FakeConnection *> m_live;
    std::vector<FakeConnection *> m_dead;
    int m_connections = 0;
};

} // namespace norvalin::test
