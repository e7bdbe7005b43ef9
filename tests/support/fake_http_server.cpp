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

struct FakeHttpServer::Connection : FakeConnection {
    FakeRequest request;
    FakeReply reply;
    qint64 toSend = 0;        // streamed body bytes still to send
    qint64 sent = 0;          // body bytes sent in this reply
    qint64 allowance = -1;    // a paced body: bytes it may send now; -1 unpaced
    QTimer *pacer = nullptr;  // owned by the socket
    bool endless = false;     // writing header lines without end
};

FakeHttpServer::FakeHttpServer(Handler handler)
    : FakeExchange(this)
    , m_handler(handler ? std::move(handler) : Handler(&FakeHttpServer::protocolReply))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer() { closeConnections(); }

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

int FakeHttpServer::requests(const QByteArray &method, const QByteArray &path) const
{
    return m_requestCounts.value(method + ' ' + path);
}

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
        adopt(c);
    }
}

bool FakeHttpServer::requestArrived(FakeConnection *base, const FakeRequest &request)
{
    auto *c = static_cast<Connection *>(base);
    c->request = request;
    c->sent = 0;
    ++m_requestCounts[request.method + ' ' + request.path];
    m_lastRequest = request;
    m_lastBody.clear();
    c->reply = m_handler(request);
    return c->reply.early;
}

qint64 FakeHttpServer::takeBody(FakeConnection *base, QByteArrayView data)
{
    auto *c = static_cast<Connection *>(base);
    m_bodyBytes += data.size();
    if (!data.isEmpty()) m_receiveLog.push_back({std::chrono::steady_clock::now(), data.size()});
    if (c->reply.keepBody) m_lastBody.append(data);
    return data.size();
}

void FakeHttpServer::startReply(FakeConnection *base)
{
    auto *c = static_cast<Connection *>(base);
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

void FakeHttpServer::pump(FakeConnection *base)
{
    auto *c = static_cast<Connection *>(base);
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

} // namespace norvalin::test
