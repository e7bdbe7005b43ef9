#include "support/fake_speed_service.h"

#include <QDateTime>
#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef NORVALIN_TEST_TLS_DIR
#error "the build defines NORVALIN_TEST_TLS_DIR, where it made the test certificates"
#endif

namespace norvalin::test {

namespace {

constexpr qint64 kPiece = 64 * 1024;
// Plain and encrypted bytes waiting in the socket before the next piece is written.
constexpr qint64 kMaxQueued = 1024 * 1024;
// Where a MidBody stall stops: at most this much of a body goes out or is read.
constexpr qint64 kStallAfter = 256 * 1024;
constexpr qint64 kTraceLine = 64;

const QByteArray &downloadFiller()
{
    static const QByteArray bytes(int(kPiece), '0');
    return bytes;
}

// Whole "pad=xxx...\n" lines of kTraceLine bytes each: what pads a long or endless trace.
const QByteArray &tracePadding()
{
    static const QByteArray bytes = [] {
        QByteArray line = "pad=" + QByteArray(int(kTraceLine) - 5, 'x') + '\n';
        return line.repeated(int(kPiece / kTraceLine));
    }();
    return bytes;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QString addressText(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

} // namespace

const TestTlsFiles &testTlsFiles()
{
    static const TestTlsFiles files = [] {
        const QString dir = QStringLiteral(NORVALIN_TEST_TLS_DIR);
        return TestTlsFiles{dir + QStringLiteral("/ca.pem"), dir + QStringLiteral("/other-ca.pem"),
                            dir + QStringLiteral("/server.pem"), dir + QStringLiteral("/server.key")};
    }();
    return files;
}

struct FakeSpeedService::Connection : FakeConnection {
    QSslSocket *tls() const { return static_cast<QSslSocket *>(socket); }

    SeenRequest request;
    std::optional<Path> path; // nothing: not one of the service's paths
    QByteArray host;
    QByteArray userAgent;
    qint64 bodyCount = 0;         // body bytes of this request

    // A streamed reply body.
    bool chunkedOut = false;
    const QByteArray *pattern = nullptr;
    qint64 toSend = 0;      // -1: endless
    qint64 sent = 0;
    qint64 stopAfter = -1;  // >= 0: stall once this many body bytes went out
    bool closeAtEnd = false;
    bool countsAsDownload = false;
};

FakeSpeedService::FakeSpeedService(Options options)
    : FakeExchange(this)
    , m_congestion(options.congestion)
{
    if (!QSslSocket::supportsSsl()) {
        m_errorText = QStringLiteral("no TLS backend available");
        return;
    }
    const QString certPath = options.certPath.isEmpty() ? testTlsFiles().serverCert : options.certPath;
    const QString keyPath = options.keyPath.isEmpty() ? testTlsFiles().serverKey : options.keyPath;
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath, QSsl::Pem);
    QFile keyFile(keyPath);
    QSslKey key;
    if (keyFile.open(QIODevice::ReadOnly)) {
        const QByteArray pem = keyFile.readAll();
        for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
            key = QSslKey(pem, algorithm, QSsl::Pem);
            if (!key.isNull()) break;
        }
    }
    if (chain.isEmpty() || key.isNull()) {
        m_errorText = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certPath, keyPath);
        return;
    }
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setLocalCertificateChain(chain);
    m_tls.setPrivateKey(key);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
    listen(options.address, options.port);
}

FakeSpeedService::~FakeSpeedService()
{
    close();
    closeConnections();
}

QString FakeSpeedService::baseUrl() const
{
    const QHostAddress a = serverAddress();
    QString host;
    if (a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6) {
        host = QStringLiteral("127.0.0.1");
    } else if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        host = QLatin1Char('[') + a.toString() + QLatin1Char(']');
    } else {
        host = a.toString();
    }
    return QStringLiteral("https://%1:%2").arg(host).arg(port());
}

QByteArray FakeSpeedService::pathText(Path path)
{
    switch (path) {
    case Path::Down: return "/__down";
    case Path::Up: return "/__up";
    case Path::Trace: return "/cdn-cgi/trace";
    }
    return {};
}

int FakeSpeedService::requests(Path path) const
{
    const QByteArray text = pathText(path);
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const SeenRequest &r) { return r.path == text; }));
}

void FakeSpeedService::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    if (!m_congestion.isEmpty()) {
        // A name the kernel does not offer leaves the system's default in place.
        ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_CONGESTION, m_congestion.constData(),
                     socklen_t(m_congestion.size()));
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSslConfiguration(m_tls);
    auto *c = new Connection;
    c->socket = socket;
    adopt(c);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, c] { pump(c); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError) {
        // A failed handshake (the client did not trust us) or a reset: the connection is over.
        if (c->dead) return;
        c->socket->abort();
        drop(c);
    });
    socket->startServerEncryption();
}

bool FakeSpeedService::requestArrived(FakeConnection *base, const FakeRequest &request)
{
    auto *c = static_cast<Connection *>(base);
    c->request = SeenRequest{request.method, request.path, request.query};
    c->path.reset();
    for (Path p : {Path::Down, Path::Up, Path::Trace}) {
        if (c->request.path == pathText(p)) c->path = p;
    }
    c->closeAfterReply = request.header("connection").toLower().contains("close");
    c->host = request.header("host");
    c->userAgent = request.header("user-agent");
    c->bodyCount = 0;
    m_log.push_back(c->request);
    // An upload is refused as soon as its head is in; its body is still drained.
    return c->path == Path::Up && m_refuse.value(Path::Up) != 0;
}

qint64 FakeSpeedService::takeBody(FakeConnection *base, QByteArrayView data)
{
    auto *c = static_cast<Connection *>(base);
    qint64 k = data.size();
    if (c->path == Path::Up && m_stall.value(Path::Up) == Stall::MidBody) k = std::min(k, std::max<qint64>(kStallAfter - c->bodyCount, 0));
    c->bodyCount += k;
    if (c->path == Path::Up) m_uploadBytes += k;
    return k;
}

void FakeSpeedService::bodyRead(FakeConnection *base, bool finished)
{
    auto *c = static_cast<Connection *>(base);
    const bool stallUpload = c->path == Path::Up && m_stall.value(Path::Up) == Stall::MidBody;
    if (!finished && stallUpload && c->bodyCount >= kStallAfter && !c->stopReading) {
        // Stop reading: the socket's buffers fill and the client's body stops moving.
        c->stopReading = true;
        c->socket->setReadBufferSize(64 * 1024);
    }
}

QByteArray FakeSpeedService::serverTiming(Connection *c) const
{
    if (m_serverTimingValue) return *m_serverTimingValue;
    tcp_info info{};
    socklen_t size = sizeof info;
    QByteArray desc;
    if (::getsockopt(int(c->socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
        desc = "?proto=TCP&rtt=" + QByteArray::number(info.tcpi_rtt) + "&min_rtt=" + QByteArray::number(info.tcpi_min_rtt)
               + "&rtt_var=" + QByteArray::number(info.tcpi_rttvar) + "&sent=" + QByteArray::number(info.tcpi_data_segs_out)
               + "&recv=" + QByteArray::number(info.tcpi_data_segs_in) + "&lost=" + QByteArray::number(info.tcpi_lost)
               + "&retrans=" + QByteArray::number(info.tcpi_total_retrans) + "&cwnd=" + QByteArray::number(info.tcpi_snd_cwnd);
    } else {
        desc = "?proto=TCP&rtt=1000&min_rtt=500&sent=10&lost=0&retrans=0";
    }
    return "cfL4;desc=\"" + desc + '"';
}

QByteArray FakeSpeedService::traceBody(Connection *c) const
{
    const QByteArray host = c->host.isEmpty() ? baseUrl().mid(8).toLatin1() : c->host;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QByteArray tls = "TLSv1.2";
    if (c->tls()->sessionProtocol() == QSsl::TlsV1_3) tls = "TLSv1.3";
    return "fl=1f1\nh=" + host + "\nip=" + addressText(c->socket->peerAddress()).toLatin1() + "\nts="
           + QByteArray::number(ms / 1000) + '.' + QByteArray::number(ms % 1000).rightJustified(3, '0')
           + "\nvisit_scheme=https\nuag=" + c->userAgent
           + "\ncolo=TST\nsliver=none\nhttp=http/1.1\nloc=XX\ntls=" + tls
           + "\nsni=off\nwarp=off\ngateway=off\nrbi=off\n";
}

void FakeSpeedService::send(Connection *c, int status, const std::vector<std::pair<QByteArray, QByteArray>> &headers,
                            const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &[k, v] : headers) out += k + ": " + v + "\r\n";
    if (!c->streaming) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    c->socket->write(out);
}

void FakeSpeedService::startReply(FakeConnection *base)
{
    auto *c = static_cast<Connection *>(base);
    c->replied = true;
    if (!c->path) {
        send(c, 404, {{"Content-Type", "text/plain"}}, "not found\n");
        if (c->bodyDone) finishExchange(c);
        return;
    }
    const Path path = *c->path;
    if (const int status = m_refuse.value(path); status != 0) {
        send(c, status, {{"Content-Type", "text/plain"}}, "refused\n");
        if (c->bodyDone) finishExchange(c);
        return;
    }
    const Stall stall = m_stall.value(path, Stall::None);
    if (stall == Stall::NoReply) return; // the connection stays open and silent

    std::vector<std::pair<QByteArray, QByteArray>> headers;
    if (path == Path::Up) {
        headers.emplace_back("Content-Type", "text/plain");
        if (m_serverTiming) headers.emplace_back("server-timing", serverTiming(c));
        if (m_uploadHeader) {
            headers.emplace_back("cf-meta-upload-bytes",
                                 m_uploadValue ? *m_uploadValue : QByteArray::number(qint64(std::llround(double(c->bodyCount) * m_uploadScale))));
        }
        send(c, 200, headers, {});
        finishExchange(c);
        return;
    }

    c->sent = 0;
    c->closeAtEnd = false;
    c->stopAfter = -1;
    c->chunkedOut = m_endless.value(path);
    QByteArray prefix; // body bytes before the streamed part
    qint64 declared = 0;
    if (path == Path::Down) {
        bool ok = false;
        const qint64 asked = QUrlQuery(QString::fromLatin1(c->request.query)).queryItemValue(QStringLiteral("bytes")).toLongLong(&ok);
        declared = ok ? std::max<qint64>(asked, 0) : 0;
        headers = {{"Content-Type", "application/octet-stream"}, {"cache-control", "no-store"}};
        if (m_serverTiming) headers.emplace_back("server-timing", serverTiming(c));
        c->pattern = &downloadFiller();
        c->countsAsDownload = true;
        c->toSend = c->chunkedOut ? -1 : std::max<qint64>(declared + m_downloadDelta, 0);
        c->closeAtEnd = !c->chunkedOut && m_downloadDelta < 0;
    } else { // Trace
        prefix = traceBody(c);
        headers = {{"Content-Type", "text/plain"}, {"cache-control", "no-cache"}};
        c->pattern = &tracePadding();
        c->countsAsDownload = false;
        const qint64 pad = m_traceBytes > prefix.size() ? (m_traceBytes - prefix.size() + kTraceLine - 1) / kTraceLine * kTraceLine : 0;
        c->toSend = c->chunkedOut ? -1 : pad;
        declared = prefix.size() + pad;
    }
    if (stall == Stall::MidBody) {
        c->stopAfter = c->toSend < 0 ? kStallAfter : std::min(kStallAfter, c->toSend / 2);
    }
    if (c->chunkedOut) headers.emplace_back("Transfer-Encoding", "chunked");
    else headers.emplace_back("Content-Length", QByteArray::number(declared));
    c->streaming = true;
    QByteArray firstBytes;
    if (!prefix.isEmpty()) {
        firstBytes = c->chunkedOut ? QByteArray::number(prefix.size(), 16) + "\r\n" + prefix + "\r\n" : prefix;
    }
    send(c, 200, headers, firstBytes);
    pump(c);
}

void FakeSpeedService::pump(FakeConnection *base)
{
    auto *c = static_cast<Connection *>(base);
    if (c->dead || !c->streaming) return;
    const QByteArray &pattern = *c->pattern;
    while (c->tls()->bytesToWrite() + c->tls()->encryptedBytesToWrite() < kMaxQueued) {
        if (c->toSend >= 0 && c->sent >= c->toSend) {
            c->streaming = false;
            if (c->chunkedOut) c->socket->write("0\r\n\r\n");
            if (c->closeAtEnd) {
                c->socket->disconnectFromHost(); // after what is queued
                return;
            }
            if (c->bodyDone) finishExchange(c);
            return;
        }
        qint64 n = c->toSend < 0 ? pattern.size() : std::min<qint64>(c->toSend - c->sent, pattern.size());
        if (c->stopAfter >= 0) {
            n = std::min(n, c->stopAfter - c->sent);
            if (n <= 0) {
                c->streaming = false; // stalled: the connection stays open and silent
                return;
            }
        }
        if (c->chunkedOut) c->socket->write(QByteArray::number(n, 16) + "\r\n");
        c->socket->write(pattern.constData(), n);
        if (c->chunkedOut) c->socket->write("\r\n");
        c->sent += n;
        if (c->countsAsDownload) m_downloadBytes += n;
    }
}

} // namespace norvalin::test
