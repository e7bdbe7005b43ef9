#include "support/fake_exchange.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace norvalin::test {

QByteArray FakeRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[k, v] : headers) {
        if (k == lowerName) return v;
    }
    return {};
}

FakeExchange::~FakeExchange() { closeConnections(); }

void FakeExchange::closeConnections()
{
    for (FakeConnection *c : std::exchange(m_live, {})) {
        c->socket->disconnect(m_context);
        c->socket->abort();
        delete c->socket;
        delete c;
    }
    purge();
}

void FakeExchange::purge()
{
    for (FakeConnection *c : std::exchange(m_dead, {})) {
        delete c->socket;
        delete c;
    }
}

void FakeExchange::adopt(FakeConnection *c)
{
    m_live.push_back(c);
    ++m_connections;
    QTcpSocket *socket = c->socket;
    QObject::connect(socket, &QTcpSocket::readyRead, m_context, [this, c] { onReadable(c); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, m_context, [this, c] { pump(c); });
    QObject::connect(socket, &QTcpSocket::disconnected, m_context, [this, c] { drop(c); });
}

void FakeExchange::onReadable(FakeConnection *c)
{
    if (c->dead || c->stopReading) return;
    c->in += c->socket->readAll();
    parse(c);
}

void FakeExchange::parse(FakeConnection *c)
{
    if (c->dead) return;
    if (c->state == FakeConnection::State::Head) {
        FakeRequest request;
        if (!parseHead(c, request)) return;
        const bool early = requestArrived(c, request);
        c->state = FakeConnection::State::Body;
        if (early) startReply(c);
        if (c->dead) return;
    }
    if (c->state == FakeConnection::State::Body) {
        if (!consumeBody(c)) return;
        c->bodyDone = true;
        c->state = FakeConnection::State::Done;
        if (!c->replied) startReply(c);
        else if (!c->streaming) finishExchange(c);
    }
    // Done: the reply is still going out, or withheld.
}

bool FakeExchange::parseHead(FakeConnection *c, FakeRequest &request)
{
    const qsizetype end = c->in.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QList<QByteArray> lines = c->in.left(end).split('\n');
    c->in.remove(0, end + 4);
    request = {};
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
    c->replied = false;
    c->bodyDone = false;
    c->streaming = false;
    c->chunkedIn = request.chunked;
    c->chunk = FakeConnection::Chunk::Size;
    c->remaining = request.chunked ? 0 : std::max<qint64>(request.contentLength, 0);
    return true;
}

bool FakeExchange::consumeBody(FakeConnection *c)
{
    qsizetype pos = 0;
    auto take = [&](qint64 n) {
        const qint64 k = takeBody(c, QByteArrayView(c->in).sliced(pos, std::min<qint64>(n, c->in.size() - pos)));
        pos += k;
        return k;
    };
    auto done = [&](bool finished) {
        c->in.remove(0, pos);
        bodyRead(c, finished);
        return finished;
    };
    if (!c->chunkedIn) {
        c->remaining -= take(c->remaining);
        return done(c->remaining == 0);
    }
    for (;;) {
        switch (c->chunk) {
        case FakeConnection::Chunk::Size: {
            const qsizetype eol = c->in.indexOf("\r\n", pos);
            if (eol < 0) return done(false);
            bool ok = false;
            c->remaining = c->in.mid(pos, eol - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || c->remaining < 0) c->remaining = 0;
            pos = eol + 2;
            c->chunk = c->remaining == 0 ? FakeConnection::Chunk::Trailer : FakeConnection::Chunk::Data;
            break;
        }
        case FakeConnection::Chunk::Data:
            c->remaining -= take(c->remaining);
            if (c->remaining > 0) return done(false);
            c->chunk = FakeConnection::Chunk::DataEnd;
            break;
        case FakeConnection::Chunk::DataEnd:
            if (c->in.size() - pos < 2) return done(false);
            pos += 2;
            c->chunk = FakeConnection::Chunk::Size;
            break;
        case FakeConnection::Chunk::Trailer: {
            const qsizetype eol = c->in.indexOf("\r\n", pos);
            if (eol < 0) return done(false);
            const bool last = eol == pos; // the empty line ends the trailers
            pos = eol + 2;
            if (last) return done(true);
            break;
        }
        }
    }
}

void FakeExchange::finishExchange(FakeConnection *c)
{
    if (c->closeAfterReply) {
        c->socket->disconnectFromHost();
        return;
    }
    c->state = FakeConnection::State::Head;
    if (!c->in.isEmpty()) parse(c); // a pipelined or already-buffered next request
}

void FakeExchange::drop(FakeConnection *c)
{
    auto it = std::find(m_live.begin(), m_live.end(), c);
    if (it == m_live.end()) return;
    m_live.erase(it);
    c->dead = true;
    c->socket->disconnect(m_context);
    // Called from the socket's own signals: deleted once the loop is back at the top.
    m_dead.push_back(c);
    QTimer::singleShot(0, m_context, [this] { purge(); });
}

} // namespace norvalin::test
