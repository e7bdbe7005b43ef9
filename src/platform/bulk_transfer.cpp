#include "platform/bulk_transfer.h"

#include "core/errors.h"
#include "platform/host_lookup.h"
#include "platform/tcp_connect.h"
#include "platform/termination_signals.h"
#include "platform/wait_point.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What one receive that discards may take at most; the kernel drops it all without a copy.
constexpr qint64 kLargestDiscard = qint64(1) << 30;
constexpr qsizetype kFillBytes = 16 * 1024;
// The most a socket's pump does per wake-up before it lets the loop turn (its notifier stays
// on and fires again on the next turn): a fast receiver never fills a send buffer, so a pump
// that went on until the socket said "not now" would starve every other socket and timer.
constexpr int kStepsPerWake = 16;
constexpr int kSendsPerWake = 4;
constexpr char kLastChunk[] = "0\r\n\r\n";
constexpr qsizetype kLastChunkBytes = sizeof kLastChunk - 1;

Error protocolError(const QString &message) { return Error(Error::Kind::HttpProtocol, message); }
Error abortedError() { return Error(Error::Kind::HttpClient, QStringLiteral("request aborted")); }
Error timeoutError(const char *what, std::chrono::milliseconds limit)
{
    return Error::timeout(QStringLiteral("%1 within %2 ms").arg(QString::fromLatin1(what)).arg(limit.count()));
}

std::optional<std::chrono::milliseconds> leftUntil(std::optional<Clock::time_point> deadline)
{
    if (!deadline) {
        return std::nullopt;
    }
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()), 0ms);
}

} // namespace

// One socket and the state of the request on it. Its notifiers move a body on their own
// (discarding what arrives, sending what fits), so a bulk transfer wakes its coroutine only
// at its start and its end, not for every piece.
class BulkSocket {
public:
    enum class Body { none, length, untilClose, chunkLine, chunkData, chunkEnd, trailer, done };

    int fd = -1;
    QString peer;
    bool reusable = false;
    WaitPoint point;
    QByteArray in; // bytes taken off the socket and not used yet
    std::optional<Error> failure;
    bool readable = false;
    bool writable = false;
    std::shared_ptr<AbortTrigger> armed;

    Body body = Body::none;
    qint64 remaining = 0;
    bool pumping = false;
    bool keep = false;
    qint64 keepMax = 0;
    QByteArray kept;
    std::function<bool(qint64)> onPiece;
    Clock::time_point lastPiece;

    bool uploading = false;
    std::shared_ptr<const BulkUploadFile> file;
    BulkBodyPace pace;
    qint64 bodySent = 0;
    off_t fileOffset = 0;
    bool ending = false;
    qsizetype lastChunkSent = 0;
    std::optional<int> sendErrno;
    bool bodyCut = false;

    ~BulkSocket()
    {
        arm(nullptr);
        closeFd();
    }

    // The start of a request: what failed before is forgotten (the socket it broke is
    // closed already), then the request's own trigger is armed.
    void begin(std::shared_ptr<AbortTrigger> trigger)
    {
        failure.reset();
        arm(std::move(trigger));
        throwIfFailed(); // a trigger that fired already
    }

    void closeFd()
    {
        for (QSocketNotifier **notifier : {&m_read, &m_write}) {
            if (*notifier) {
                (*notifier)->setEnabled(false);
                QObject::disconnect(*notifier, nullptr, nullptr, nullptr);
                (*notifier)->deleteLater(); // may be inside its own signal
                *notifier = nullptr;
            }
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        reusable = false;
        in.clear();
    }

    void fail(Error error)
    {
        if (!failure) {
            failure = std::move(error);
        }
        closeFd();
        pumping = false;
        uploading = false;
        point.notify();
    }

    void throwIfFailed() const
    {
        if (failure) {
            throw *failure;
        }
    }

    // The trigger of the request now running; an older one no longer reaches this socket.
    void arm(std::shared_ptr<AbortTrigger> trigger)
    {
        if (armed) {
            armed->setHandler({});
        }
        armed = std::move(trigger);
        if (armed) {
            armed->setHandler([this, raw = armed.get()] {
                if (armed.get() == raw) {
                    fail(abortedError());
                }
            });
        }
    }

    void watch()
    {
        m_read = new QSocketNotifier(fd, QSocketNotifier::Read);
        m_read->setEnabled(false);
        QObject::connect(m_read, &QSocketNotifier::activated, m_read, [this] {
            WaitPoint::Batch batch; // the waiter resumes when this returns, not a loop turn later
            onReadable();
        });
        m_write = new QSocketNotifier(fd, QSocketNotifier::Write);
        m_write->setEnabled(false);
        QObject::connect(m_write, &QSocketNotifier::activated, m_write, [this] {
            WaitPoint::Batch batch;
            onWritable();
        });
    }

    void setReading(bool on)
    {
        if (m_read) m_read->setEnabled(on);
    }
    void setWriting(bool on)
    {
        if (m_write) m_write->setEnabled(on);
    }

    // Takes what the socket holds into `in`: the count, 0 at its end, -1 when nothing waits.
    qint64 fill()
    {
        const qsizetype old = in.size();
        in.resize(old + kFillBytes);
        ssize_t n;
        do {
            n = ::recv(fd, in.data() + old, size_t(kFillBytes), MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        const int err = errno;
        in.resize(old + std::max<qsizetype>(n, 0));
        if (n < 0 && err != EAGAIN && err != EWOULDBLOCK) {
            throw Error::fromErrno(QStringLiteral("Connection failed"), err);
        }
        return n < 0 ? -1 : n;
    }

    QCoro::Task<void> waitFor(bool reading, std::optional<std::chrono::milliseconds> limit, const char *what)
    {
        bool &flag = reading ? readable : writable;
        flag = false;
        reading ? setReading(true) : setWriting(true);
        const bool inTime = co_await point.until([this, &flag] { return flag || failure.has_value(); }, limit);
        throwIfFailed();
        if (!inTime) {
            const Error late = timeoutError(what, *limit);
            fail(late);
            throw late;
        }
    }

    QCoro::Task<void> connectTo(QUrl url, std::optional<std::chrono::milliseconds> limit)
    {
        const QString host = url.host();
        const quint16 port = quint16(url.port(80));
        const QString key = host + QLatin1Char(':') + QString::number(port);
        // Reused only once the last reply was read to its end.
        if (fd >= 0 && reusable && !failure && key == peer && (body == Body::none || body == Body::done)) {
            body = Body::none;
            co_return;
        }
        closeFd();
        ignoreBrokenPipes();
        const auto deadline = limit ? std::optional(Clock::now() + *limit) : std::nullopt;
        QHostAddress address(host);
        if (address.isNull()) {
            const QList<QHostAddress> found = co_await lookupHostAddresses(host, limit.value_or(std::chrono::seconds(30)));
            address = found.first();
        }
        sockaddr_storage target{};
        socklen_t length = 0;
        if (!socketAddress(address, port, target, length)) {
            throw Error::generic(QStringLiteral("not an IP address: '%1'").arg(host));
        }
        fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            throw Error::fromErrno(QStringLiteral("Socket could not be opened"), errno);
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        watch();
        peer = key;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&target), length) != 0) {
            if (errno != EINPROGRESS) {
                const int err = errno;
                closeFd();
                throw Error::fromErrno(QStringLiteral("Connection failed"), err);
            }
            co_await waitFor(false, leftUntil(deadline), "connection");
            int err = 0;
            socklen_t errLength = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLength) != 0) {
                err = errno;
            }
            if (err != 0) {
                closeFd();
                throw Error::fromErrno(QStringLiteral("Connection failed"), err);
            }
        }
        reusable = true;
        body = Body::none;
    }

    QCoro::Task<void> sendAll(QByteArray bytes, std::optional<Clock::time_point> deadline)
    {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                co_await waitFor(false, leftUntil(deadline), "request");
            } else if (n < 0 && errno != EINTR) {
                const Error broken = Error::fromErrno(QStringLiteral("Connection failed"), errno);
                fail(broken);
                throw broken;
            }
        }
    }

    QCoro::Task<BulkReplyHead> readHead(std::optional<Clock::time_point> deadline)
    {
        for (;;) {
            BulkHeadReading reading = readBulkReplyHead(in);
            if (reading.state == BulkParse::complete) {
                in.remove(0, reading.headBytes);
                startBody(reading.head);
                co_return reading.head;
            }
            if (reading.state == BulkParse::malformed) {
                fail(protocolError(reading.problem));
                throwIfFailed();
            }
            qint64 got = 0;
            try {
                got = fill();
            } catch (const Error &e) {
                fail(e);
                throw;
            }
            if (got == 0) {
                fail(protocolError(QStringLiteral("Connection closed before full header was received")));
                throwIfFailed();
            }
            if (got < 0) {
                co_await waitFor(true, leftUntil(deadline), "reply");
            }
        }
    }

    void startBody(const BulkReplyHead &head)
    {
        remaining = 0;
        if (!head.keepAlive) {
            reusable = false;
        }
        if (head.chunked) {
            body = Body::chunkLine;
        } else if (head.contentLength) {
            remaining = *head.contentLength;
            body = remaining > 0 ? Body::length : Body::done;
        } else {
            body = Body::untilClose;
            reusable = false;
        }
    }

    // Moves the body as far as the socket allows; at its end (or failure) the waiter hears.
    void pumpBody()
    {
        try {
            for (int steps = 0; pumping && steps < kStepsPerWake && pumpStep(); ++steps) {
            }
        } catch (const Error &e) {
            fail(e);
        }
        if (pumping && body == Body::done) {
            pumping = false;
            setReading(false);
            point.notify();
        }
    }

    // One step of the body; false when it has to wait for the socket (or has ended).
    bool pumpStep()
    {
        switch (body) {
        case Body::none:
        case Body::done:
            return false;
        case Body::length:
        case Body::chunkData:
        case Body::untilClose:
            return dataStep();
        case Body::chunkLine: {
            const BulkChunkLine line = readBulkChunkLine(in);
            if (line.state == BulkParse::complete) {
                in.remove(0, line.lineBytes);
                remaining = line.size;
                body = line.size == 0 ? Body::trailer : Body::chunkData;
                return true;
            }
            if (line.state == BulkParse::malformed) {
                throw protocolError(QStringLiteral("malformed chunk size line"));
            }
            return framingFill();
        }
        case Body::chunkEnd:
            if (in.startsWith("\r\n") || in.startsWith('\n')) {
                in.remove(0, in.startsWith('\n') ? 1 : 2);
                body = Body::chunkLine;
                return true;
            }
            if (in.isEmpty() || in == "\r") {
                return framingFill();
            }
            throw protocolError(QStringLiteral("chunk data longer than its size"));
        case Body::trailer: {
            const BulkChunkLine end = readBulkTrailer(in);
            if (end.state == BulkParse::complete) {
                in.remove(0, end.lineBytes);
                body = Body::done;
                return false;
            }
            if (end.state == BulkParse::malformed) {
                throw protocolError(QStringLiteral("malformed trailer"));
            }
            return framingFill();
        }
        }
        return false;
    }

    bool framingFill()
    {
        const qint64 got = fill();
        if (got == 0) {
            throw protocolError(QStringLiteral("Connection closed before the body ended"));
        }
        return got > 0;
    }

    bool dataStep()
    {
        const bool bounded = body != Body::untilClose;
        if (!in.isEmpty()) {
            const qsizetype take = bounded ? qsizetype(std::min<qint64>(remaining, in.size())) : in.size();
            if (keep) {
                kept.append(in.constData(), take);
            }
            in.remove(0, take);
            return deliver(take);
        }
        if (keep) {
            const qint64 got = fill();
            if (got == 0) {
                return endOfStream(bounded);
            }
            return got > 0;
        }
        const qint64 ask = bounded ? std::min(remaining, kLargestDiscard) : kLargestDiscard;
        ssize_t n;
        do {
            n = ::recv(fd, nullptr, size_t(ask), MSG_TRUNC | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return false;
            }
            throw Error::fromErrno(QStringLiteral("Connection failed"), errno);
        }
        if (n == 0) {
            return endOfStream(bounded);
        }
        // A short receive emptied the socket: wait for the next wake-up instead of asking
        // again for nothing, unless this piece ended the body.
        return deliver(n) && (n == ask || body == Body::done);
    }

    bool endOfStream(bool bounded)
    {
        if (bounded) {
            throw protocolError(QStringLiteral("Connection closed before the body ended"));
        }
        body = Body::done;
        return false;
    }

    // Counts a piece of data; false when the reader gave up the rest.
    bool deliver(qint64 n)
    {
        if (body != Body::untilClose) {
            remaining -= n;
            if (remaining == 0) {
                body = body == Body::length ? Body::done : Body::chunkEnd;
            }
        }
        lastPiece = Clock::now();
        if (keep && kept.size() > keepMax) {
            throw protocolError(QStringLiteral("reply body longer than %1 bytes").arg(keepMax));
        }
        if (onPiece && !onPiece(n)) {
            closeFd(); // the rest stays unread: this connection cannot carry another request
            body = Body::done;
            return false;
        }
        return true;
    }

    // Sends as much of the upload's body as the socket takes.
    void pumpUpload()
    {
        const qint64 frame = file->frameBytes();
        for (int sends = 0; uploading; ++sends) {
            if (sends == kSendsPerWake) {
                setWriting(true); // the socket still takes more: on the loop's next turn
                return;
            }
            if (!ending && !pace.more()) {
                ending = true;
            }
            ssize_t n;
            const bool lastChunk = ending && bodySent % frame == 0;
            if (!lastChunk) {
                qint64 want = file->size() - qint64(fileOffset);
                if (ending) {
                    want = std::min(want, frame - bodySent % frame);
                }
                off_t offset = fileOffset;
                n = ::sendfile(fd, file->fd(), &offset, size_t(want));
                if (n > 0) {
                    const qint64 data = file->payloadWithin(bodySent + n) - file->payloadWithin(bodySent);
                    bodySent += n;
                    fileOffset = offset == file->size() ? 0 : offset;
                    if (data > 0 && pace.sent) {
                        pace.sent(data);
                    }
                    continue;
                }
            } else {
                n = ::send(fd, kLastChunk + lastChunkSent, size_t(kLastChunkBytes - lastChunkSent),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    lastChunkSent += n;
                    if (lastChunkSent == kLastChunkBytes) {
                        endUpload(false);
                        return;
                    }
                    continue;
                }
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                setWriting(true);
                return;
            }
            sendErrno = n < 0 ? errno : EPIPE;
            endUpload(true);
            return;
        }
    }

    void endUpload(bool cut)
    {
        uploading = false;
        bodyCut = bodyCut || cut;
        setWriting(false);
        point.notify();
    }

    void onReadable()
    {
        if (pumping) {
            pumpBody();
        } else if (uploading) {
            // The reply came before the body ended (a refusal): the rest is not wanted.
            setReading(false);
            endUpload(true);
        } else {
            readable = true;
            setReading(false);
            point.notify();
        }
    }

    void onWritable()
    {
        if (uploading) {
            pumpUpload();
        } else {
            writable = true;
            setWriting(false);
            point.notify();
        }
    }

private:
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
};

namespace {

QByteArray requestHead(const QByteArray &method, const QUrl &url, const HttpHeaderList &headers, bool chunked)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(url.port(80)) +
                      "\r\nUser-Agent: Norvalin/" NORVALIN_VERSION "\r\nAccept: */*\r\n";
    if (chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    for (const auto &[name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

} // namespace

std::shared_ptr<const BulkUploadFile> BulkUploadFile::make(QByteArrayView payload, qsizetype chunkBytes)
{
    Q_ASSERT(chunkBytes > 0 && payload.size() % chunkBytes == 0 && !payload.isEmpty());
    const QByteArray prefix = QByteArray::number(chunkBytes, 16) + "\r\n";
    std::shared_ptr<BulkUploadFile> file(new BulkUploadFile);
    file->m_chunkBytes = chunkBytes;
    file->m_prefixBytes = prefix.size();
    QByteArray frames;
    frames.reserve(payload.size() / chunkBytes * file->frameBytes());
    for (qsizetype at = 0; at < payload.size(); at += chunkBytes) {
        frames += prefix;
        frames += payload.sliced(at, chunkBytes);
        frames += "\r\n";
    }
    file->m_file = std::make_unique<MemoryFile>("norvalin-upload", frames);
    return file;
}

qint64 BulkUploadFile::payloadWithin(qint64 sent) const
{
    const qint64 frame = frameBytes();
    const qint64 into = sent % frame;
    return sent / frame * m_chunkBytes + std::clamp<qint64>(into - m_prefixBytes, 0, m_chunkBytes);
}

BulkConnection::BulkConnection() : m_socket(std::make_shared<BulkSocket>()) {}

BulkConnection::~BulkConnection() = default;

void BulkConnection::close()
{
    m_socket->arm(nullptr);
    m_socket->closeFd();
}

QCoro::Task<BulkReplyHead> BulkConnection::get(QUrl url, HttpHeaderList headers, std::chrono::milliseconds limit,
                                               std::shared_ptr<AbortTrigger> abort)
{
    const std::shared_ptr<BulkSocket> sock = m_socket;
    const auto deadline = Clock::now() + limit;
    sock->begin(std::move(abort));
    co_await sock->connectTo(url, limit);
    co_await sock->sendAll(requestHead(QByteArrayLiteral("GET"), url, headers, false), deadline);
    co_return co_await sock->readHead(deadline);
}

QCoro::Task<BulkReplyHead> BulkConnection::post(QUrl url, HttpHeaderList headers,
                                                std::shared_ptr<const BulkUploadFile> file, BulkBodyPace pace,
                                                qint64 sendQueueBytes, std::shared_ptr<AbortTrigger> abort)
{
    const std::shared_ptr<BulkSocket> sock = m_socket;
    sock->begin(std::move(abort));
    co_await sock->connectTo(url, std::nullopt);
    if (sendQueueBytes > 0) {
        // The socket wakes us only once its unsent bytes are below this, so no more than
        // that waits in it when the body ends.
        const int lowWater = int(std::min<qint64>(sendQueueBytes, INT_MAX));
        ::setsockopt(sock->fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowWater, sizeof lowWater);
    }
    co_await sock->sendAll(requestHead(QByteArrayLiteral("POST"), url, headers, true), std::nullopt);

    sock->file = std::move(file);
    sock->pace = std::move(pace);
    sock->bodySent = 0;
    sock->fileOffset = 0;
    sock->ending = false;
    sock->lastChunkSent = 0;
    sock->sendErrno.reset();
    sock->bodyCut = false;
    sock->uploading = true;
    sock->setReading(true); // a refusal may come before the body ends
    sock->pumpUpload();
    co_await sock->point.until([&sock] { return !sock->uploading || sock->failure.has_value(); });
    sock->pace = {};
    sock->throwIfFailed();
    sock->setReading(false);
    const bool cut = sock->bodyCut;
    const std::optional<int> sendError = sock->sendErrno;
    try {
        BulkReplyHead head = co_await sock->readHead(std::nullopt);
        if (cut) {
            sock->reusable = false; // the server saw a body without its end
        }
        co_return head;
    } catch (const Error &) {
        if (sendError && !(sock->armed && sock->armed->fired())) {
            throw Error::fromErrno(QStringLiteral("Connection failed"), *sendError);
        }
        throw;
    }
}

QCoro::Task<void> BulkConnection::discardBody(std::function<bool(qint64)> onPiece, std::chrono::milliseconds limit)
{
    const std::shared_ptr<BulkSocket> sock = m_socket;
    sock->throwIfFailed();
    if (sock->body == BulkSocket::Body::untilClose) {
        sock->fail(protocolError(QStringLiteral("reply without a declared length")));
        sock->throwIfFailed();
    }
    sock->keep = false;
    sock->onPiece = std::move(onPiece);
    sock->lastPiece = Clock::now();
    sock->pumping = true;
    sock->pumpBody();
    if (sock->pumping) {
        sock->setReading(true);
    }
    while (sock->pumping) {
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sock->lastPiece);
        if (quiet >= limit) {
            sock->fail(timeoutError("body piece", limit));
            break;
        }
        co_await sock->point.until([&sock] { return !sock->pumping; }, limit - quiet);
    }
    sock->onPiece = {};
    sock->throwIfFailed();
}

QCoro::Task<QByteArray> BulkConnection::readBody(qint64 maxBytes, std::chrono::milliseconds limit)
{
    const std::shared_ptr<BulkSocket> sock = m_socket;
    sock->throwIfFailed();
    sock->keep = true;
    sock->keepMax = maxBytes;
    sock->kept.clear();
    sock->onPiece = {};
    sock->pumping = true;
    sock->pumpBody();
    if (sock->pumping) {
        sock->setReading(true);
        const bool inTime = co_await sock->point.until([&sock] { return !sock->pumping; }, limit);
        if (!inTime) {
            sock->fail(timeoutError("reply body", limit));
        }
    }
    sock->keep = false;
    sock->throwIfFailed();
    QByteArray body = std::exchange(sock->kept, {});
    co_return body;
}

} // namespace norvalin
