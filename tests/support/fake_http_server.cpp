#include "support/fake_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>

namespace norvalin::test {

namespace {

constexpr qint64 kPiece = 256 * 1024;
constexpr qint64 kMaxQueued = 1024 * 1024;

const QByteArray &filler()
{
    static const QByteArray bytes(int(kPiece), 'x');
    return bytes;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray FakeRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[k, v] : headers) {
        if (k == lowerName) return v;
    }
    return {};
}

struct FakeHttpServer::Connection {
    QTcpSocket *socket = nullptr;
    QByteArray in;
    enum class State { Head, Body, Done } state = State::Head;
    FakeRequest request;
    FakeReply reply;
    bool replied = false;     // head of the reply sent
    bool bodyDone = false;    // request body fully read
    qint64 remaining = 0;     // of a Content-Length body or the current chunk
    enum class Chunk { Size, Data, DataEnd, Trailer } chunk = Chunk::Size;
    qint64 toSend = 0;        // streamed body bytes still to send
    qint64 sent = 0;          // body bytes sent in this reply
    bool streaming = false;
    qint64 allowance = -1;    // a paced body: bytes it may send now; -1 unpaced
    QTimer *pacer = nullptr;  // owned by the socket
    bool dead = false;        // the socket went away; deleted on the next loop turn
    bool endless = false;     // writing header lines without end
};

FakeHttpServer::FakeHttpServer(Handler handler)
    : m_handler(handler ? std::move(handler) : Handler(&FakeHttpServer::protocolReply))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer()
{
    for (Connection *c : m_live) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
        delete c;
    }
    purge();
}

void FakeHttpServer::purge()
{
    for (Connection *c : std::exchange(m_dead, {})) {
        delete c->socket;
        delete c;
    }
}

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

int FakeHttpServer::requests(const QByteArray &method, const QByteArray &path) const
{
    return m_requestCounts.value(method + ' ' + path);
}

int FakeHttpServer::openConnections() const { return int(m_live.size()); }

FakeReply FakeHttpServer::protocolReply(const FakeRequest &request)
{
    if (request.path == "/api/empty") {
        return FakeReply::ok();
    }
    if (request.path == "/api/garbage") {
        bool ok = false;
        int mib = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("ckSize")).toInt(&ok);
        if (!ok) mib = 4;
        return FakeReply::sized(qint64(std::clamp(mib, 1, 1024)) * 1024 * 1024);
    }
    return FakeReply::withStatus(404, "not found");
}

void FakeHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = socket;
        socket->setParent(nullptr);
        m_live.push_back(c);
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadable(c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] { pump(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { drop(c); });
    }
}

void FakeHttpServer::onReadable(Connection *c)
{
    if (c->dead) return;
    c->in += c->socket->readAll();
    parse(c);
}

void FakeHttpServer::parse(Connection *c)
{
    for (;;) {
        if (c->state == Connection::State::Head) {
            if (!parseHead(c)) return;
            ++m_requestCounts[c->request.method + ' ' + c->request.path];
            m_lastRequest = c->request;
            m_lastBody.clear();
            c->reply = m_handler(c->request);
            c->state = Connection::State::Body;
            if (c->reply.early) startReply(c);
            if (c->dead) return;
        }
        if (c->state == Connection::State::Body) {
            if (!consumeBody(c)) return;
            c->bodyDone = true;
            c->state = Connection::State::Done;
            if (!c->replied) startReply(c);
            else if (!c->streaming) finishExchange(c);
            return;
        }
        return; // Done: wait until the reply has gone out
    }
}

bool FakeHttpServer::parseHead(Connection *c)
{
    const qsizetype end = c->in.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QList<QByteArray> lines = c->in.left(end).split('\n');
    c->in.remove(0, end + 4);
    FakeRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.emplace_back(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    request.chunked = request.header("transfer-encoding").toLower().contains("chunked");
    request.contentLength = request.header("content-length").toLongLong();
    c->request = request;
    c->replied = false;
    c->bodyDone = false;
    c->streaming = false;
    c->sent = 0;
    c->chunk = Connection::Chunk::Size;
    c->remaining = request.chunked ? 0 : request.contentLength;
    return true;
}

bool FakeHttpServer::consumeBody(Connection *c)
{
    auto take = [&](qint64 n) {
        const qint64 k = std::min<qint64>(n, c->in.size());
        m_bodyBytes += k;
        if (k > 0) m_receiveLog.push_back({std::chrono::steady_clock::now(), k});
        if (c->reply.keepBody) m_lastBody += c->in.left(k);
        c->in.remove(0, k);
        return k;
    };
    if (!c->request.chunked) {
        c->remaining -= take(c->remaining);
        return c->remaining == 0;
    }
    for (;;) {
        switch (c->chunk) {
        case Connection::Chunk::Size: {
            const qsizetype eol = c->in.indexOf("\r\n");
            if (eol < 0) return false;
            bool ok = false;
            c->remaining = c->in.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
            c->in.remove(0, eol + 2);
            c->chunk = c->remaining == 0 ? Connection::Chunk::Trailer : Connection::Chunk::Data;
            break;
        }
        case Connection::Chunk::Data:
            c->remaining -= take(c->remaining);
            if (c->remaining > 0) return false;
            c->chunk = Connection::Chunk::DataEnd;
            break;
        case Connection::Chunk::DataEnd:
            if (c->in.size() < 2) return false;
            c->in.remove(0, 2);
            c->chunk = Connection::Chunk::Size;
            break;
        case Connection::Chunk::Trailer: {
            const qsizetype eol = c->in.indexOf("\r\n");
            if (eol < 0) return false;
            c->in.remove(0, eol + 2);
            if (eol == 0) return true; // the empty line ends the trailers
            break;
        }
        }
    }
}

void FakeHttpServer::startReply(Connection *c)
{
    const FakeReply &r = c->reply;
    c->replied = true;
    if (r.silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
    if (r.endlessHeaders) {
        c->socket->write(head);
        c->endless = true;
        pump(c);
        return;
    }
    for (const auto &[k, v] : r.headers) head += k + ": " + v + "\r\n";
    const bool chunked = (r.streamBytes >= 0 || r.stallBody) && r.declaredLength < 0;
    if (chunked) head += "Transfer-Encoding: chunked\r\n";
    else if (r.declaredLength >= 0) head += "Content-Length: " + QByteArray::number(r.declaredLength) + "\r\n";
    else head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "\r\n";
    if (!r.oneChunk.isEmpty()) head += r.oneChunk + "\r\n";
    c->socket->write(head);
    if (r.stallBody) return;
    if (chunked || r.declaredLength >= 0) {
        c->streaming = true;
        c->toSend = r.streamBytes;
        c->allowance = -1;
        if (r.paceBytes > 0) {
            c->allowance = r.burstBytes;
            if (!c->pacer) {
                c->pacer = new QTimer(c->socket);
                c->pacer->setTimerType(Qt::PreciseTimer);
                connect(c->pacer, &QTimer::timeout, this, [this, c] {
                    if (c->dead || c->allowance < 0) return;
                    c->allowance += c->reply.paceBytes;
                    pump(c);
                });
            }
            c->pacer->start(r.paceMs);
        }
        pump(c);
        return;
    }
    if (r.dropAfter >= 0 && r.dropAfter < r.body.size()) {
        c->socket->write(r.body.left(r.dropAfter));
        c->socket->flush();
        c->socket->abort();
        return;
    }
    c->socket->write(r.body);
    if (c->bodyDone) finishExchange(c);
}

void FakeHttpServer::pump(Connection *c)
{
    if (c->dead) return;
    if (c->endless) {
        while (c->socket->bytesToWrite() < kMaxQueued) {
            const QByteArray line = "X-Filler-" + QByteArray::number(c->sent) + ": " + filler().left(1000) + "\r\n";
            c->socket->write(line);
            c->sent += line.size();
            m_sendLog.push_back({std::chrono::steady_clock::now(), line.size()});
        }
        return;
    }
    if (!c->streaming) return;
    const bool raw = !c->reply.oneChunk.isEmpty() || c->reply.declaredLength >= 0;
    while (c->socket->bytesToWrite() < kMaxQueued) {
        if (c->toSend == 0) {
            if (c->reply.declaredLength < 0) c->socket->write("0\r\n\r\n"); // a sized body just ends
            c->streaming = false;
            c->allowance = -1;
            if (c->pacer) c->pacer->stop();
            if (c->bodyDone) finishExchange(c);
            return;
        }
        qint64 n = std::min(c->toSend, kPiece);
        if (c->allowance >= 0) {
            n = std::min(n, c->allowance);
            if (n == 0) return; // the pacer sends the next piece
            c->allowance -= n;
        }
        if (c->reply.dropAfter >= 0 && c->sent + n >= c->reply.dropAfter) {
            n = c->reply.dropAfter - c->sent;
            c->socket->write(QByteArray::number(n, 16) + "\r\n" + filler().left(n));
            c->socket->flush();
            c->streaming = false;
            c->socket->abort(); // the connection goes away in the middle of the body
            return;
        }
        if (raw) {
            c->socket->write(filler().constData(), n); // the data of the one chunk or body
        } else {
            c->socket->write(QByteArray::number(n, 16) + "\r\n");
            c->socket->write(filler().constData(), n);
            c->socket->write("\r\n");
        }
        c->toSend -= n;
        c->sent += n;
        m_sendLog.push_back({std::chrono::steady_clock::now(), n});
    }
}

void FakeHttpServer::finishExchange(Connection *c)
{
    c->state = Connection::State::Head;
    if (!c->in.isEmpty()) parse(c); // a pipelined or already-buffered next request
}

void FakeHttpServer::drop(Connection *c)
{
    auto it = std::find(m_live.begin(), m_live.end(), c);
    if (it == m_live.end()) return;
    m_live.erase(it);
    c->dead = true;
    c->socket->disconnect(this);
    // Called from the socket's own signals: deleted once the loop is back at the top.
    m_dead.push_back(c);
    QTimer::singleShot(0, this, [this] { purge(); });
}

} // namespace norvalin::test
