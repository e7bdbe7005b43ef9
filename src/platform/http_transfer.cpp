#include "platform/http_transfer.h"

#include "platform/http_errors.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace norvalin {

namespace {

// curl allocates its receive buffer for each request and frees it at the end. At 128 KiB
// the allocator recycles it; larger ones come back as fresh pages every request, and the
// page faults that recv() then takes cost more than the bigger reads save.
constexpr long kReceiveBuffer = 128 * 1024;
constexpr long kUploadBuffer = 1024 * 1024;      // one send per MiB of upload body
constexpr long kSmallestUploadBuffer = 16 * 1024; // curl's own floor
constexpr qsizetype kPauseAbove = 4 * 1024 * 1024; // a kept body waits for its reader here
constexpr qint64 kMaxHeaderBytes = 256 * 1024;
constexpr const char *kSystemCertificateDirectory = "/etc/ssl/certs"; // hashed, as OpenSSL reads it

Error closedError() { return Error(Error::Kind::HttpClient, QStringLiteral("HTTP client was closed")); }

} // namespace

HttpTransfer::HttpTransfer(HttpRequest request) : m_request(std::move(request)) {}

HttpTransfer::~HttpTransfer()
{
    if (m_request.abortTrigger) {
        m_request.abortTrigger->setHandler({});
    }
    if (m_pool) {
        m_pool->detach(this);
    }
    if (m_easy) {
        if (m_handles) {
            m_handles->giveBack(m_easy);
        } else {
            curl_easy_cleanup(m_easy);
        }
    }
    curl_slist_free_all(m_headerList);
}

void HttpTransfer::start(CurlMulti *pool)
{
    const QString scheme = m_request.url.scheme();
    if (!m_request.url.isValid() || m_request.url.host().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        finish(Error(Error::Kind::HttpClient,
                     QStringLiteral("Invalid URL: '%1'").arg(m_request.url.toDisplayString())));
        return;
    }
    m_handles = pool->handles();
    m_easy = m_handles->take();
    if (!m_easy) {
        finish(Error(Error::Kind::HttpClient, QStringLiteral("out of memory")));
        return;
    }
    configure();
    if (m_request.abortTrigger) {
        if (m_request.abortTrigger->fired()) {
            finish(Error(Error::Kind::HttpClient, QStringLiteral("request aborted")));
            return;
        }
        m_request.abortTrigger->setHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->onAbort();
            }
        });
    }
    if (!pool->attach(this)) {
        finish(Error(Error::Kind::HttpClient, QStringLiteral("request could not be started")));
        return;
    }
    m_pool = pool;
}

void HttpTransfer::configure()
{
    CURL *e = m_easy;
    const QByteArray url = m_request.url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, url.constData()); // curl copies strings
    curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<CurlTransferBase *>(this));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // talk to the address given, never via a proxy
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    const qint64 queue = m_request.bodySource ? m_request.sendQueueBytes : 0;
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE,
                     queue > 0 ? long(std::clamp<qint64>(queue, kSmallestUploadBuffer, kUploadBuffer)) : kUploadBuffer);
    if (queue > 0) {
        curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &HttpTransfer::onSocket);
        curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, this);
    }
    // Peer and host are always verified (the library's default, stated here so it stays so).
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_request.extraCaFile.isEmpty()) {
        // The bundle replaces the library's default file; the system's hashed certificate
        // directory stays, so public services still verify.
        const QByteArray caFile = QFile::encodeName(m_request.extraCaFile);
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(e, CURLOPT_CAPATH, kSystemCertificateDirectory);
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Norvalin/" NORVALIN_VERSION);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);

    const QByteArray &method = m_request.method;
    const bool hasBody = m_request.bodySource || !m_request.body.isEmpty();
    if (method == "GET" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        if (method != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        if (m_request.bodySource) {
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &HttpTransfer::onRead);
            curl_easy_setopt(e, CURLOPT_READDATA, this);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(-1));
            m_headerList = curl_slist_append(m_headerList, "Transfer-Encoding: chunked");
        } else {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_request.body.constData());
        }
    }
    for (const auto &[name, value] : m_request.headers) {
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    // No "Expect: 100-continue" round trip before a body.
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headerList);
}

void HttpTransfer::finish(std::optional<Error> error)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_finishedAt = std::chrono::steady_clock::now();
    m_error = std::move(error);
    if (m_request.abortTrigger) {
        m_request.abortTrigger->setHandler({});
    }
    m_wait.notify();
}

void HttpTransfer::fail(const Error &error)
{
    if (m_finished) {
        return;
    }
    if (m_pool) {
        m_pool->detach(this);
        m_pool = nullptr;
    }
    finish(error);
}

void HttpTransfer::abandon()
{
    if (m_finished) {
        return;
    }
    if (m_pool) {
        m_pool->detach(this); // mid-response: curl closes this connection
        m_pool = nullptr;
    }
    m_pendingCount = 0;
    m_buffer.clear();
    finish(std::nullopt);
}

void HttpTransfer::onAbort()
{
    if (m_finished) {
        return;
    }
    const Error aborted(Error::Kind::HttpClient, QStringLiteral("request aborted"));
    if (m_pool && m_pool->insideCurl()) {
        // Not from inside curl: finish on the next turn of the loop.
        QTimer::singleShot(0, [weak = weak_from_this(), aborted] {
            if (auto self = weak.lock()) {
                self->fail(aborted);
            }
        });
        return;
    }
    fail(aborted);
}

void HttpTransfer::curlDone(CURLcode result)
{
    m_pool = nullptr; // the loop has already taken the handle off
    if (result == CURLE_OK) {
        if (!m_headersDone) {
            long code = 0;
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
            m_status = int(code);
            m_headersDone = true;
        }
        finish(std::nullopt);
        return;
    }
    if (m_localError) {
        finish(*m_localError);
        return;
    }
    long osErrno = 0;
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &osErrno);
    finish(curlError(result, QByteArrayView(m_errorText, qstrnlen(m_errorText, sizeof m_errorText)),
                     osErrno, m_request.url));
}

void HttpTransfer::poolClosed()
{
    m_pool = nullptr;
    finish(closedError());
}

BodyPiece HttpTransfer::takePiece()
{
    BodyPiece piece;
    if (m_request.keepBody) {
        piece.data = std::exchange(m_buffer, {});
        piece.size = piece.data.size();
    } else {
        piece.size = std::exchange(m_pendingCount, 0);
    }
    resumeIfPaused();
    return piece;
}

void HttpTransfer::resumeIfPaused()
{
    if (m_paused && m_pool && !m_finished) {
        m_paused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT); // may deliver held data at once
    }
}

size_t HttpTransfer::onWrite(char *data, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<HttpTransfer *>(userp);
    const size_t n = size * count;
    if (!self->m_request.keepBody) {
        self->m_pendingCount += qint64(n);
    } else if (self->m_collectAll) {
        if (self->m_buffer.size() + qint64(n) > self->m_request.maxBodyBytes) {
            self->m_localError = Error(Error::Kind::HttpClient,
                                       QStringLiteral("response body larger than %1 bytes").arg(self->m_request.maxBodyBytes));
            return 0; // curl fails the transfer; m_localError names why
        }
        self->m_buffer.append(data, qsizetype(n));
    } else {
        if (self->m_buffer.size() >= kPauseAbove) {
            self->m_paused = true;
            return CURL_WRITEFUNC_PAUSE; // curl keeps this piece until the reader catches up
        }
        self->m_buffer.append(data, qsizetype(n));
    }
    self->m_wait.notify();
    return n;
}

size_t HttpTransfer::onHeader(char *data, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<HttpTransfer *>(userp);
    const size_t n = size * count;
    if (self->m_headersDone) {
        return n; // trailers after a chunked body
    }
    self->m_headerBytes += qint64(n);
    if (self->m_headerBytes > kMaxHeaderBytes) {
        self->m_localError = Error(Error::Kind::HttpProtocol, QStringLiteral("response headers too large"));
        return 0;
    }
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A status line: a new (possibly final) response starts.
        self->m_headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        self->m_status = parts.size() > 1 ? parts[1].toInt() : 0;
    } else if (line.isEmpty()) {
        if (self->m_status >= 200) {
            self->m_headersDone = true;
            self->m_wait.notify();
        }
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        self->m_headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return n;
}

int HttpTransfer::onSocket(void *userp, curl_socket_t fd, curlsocktype purpose)
{
    auto *self = static_cast<HttpTransfer *>(userp);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        // The socket wakes the loop only once its unsent bytes are below this, so no more
        // than that waits in it unsent.
        const int lowWater = int(std::min<qint64>(self->m_request.sendQueueBytes, INT_MAX));
        ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowWater, sizeof lowWater);
    }
    return CURL_SOCKOPT_OK;
}

size_t HttpTransfer::onRead(char *buffer, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<HttpTransfer *>(userp);
    const size_t room = size * count;
    size_t filled = 0;
    while (filled < room) {
        if (self->m_current.isEmpty()) {
            if (self->m_sourceEnded) {
                break;
            }
            std::optional<QByteArrayView> next = self->m_request.bodySource();
            if (!next) {
                self->m_sourceEnded = true;
                break;
            }
            self->m_current = *next;
            continue;
        }
        const size_t take = std::min(room - filled, size_t(self->m_current.size()));
        std::memcpy(buffer + filled, self->m_current.data(), take);
        self->m_current = self->m_current.sliced(qsizetype(take));
        filled += take;
    }
    return filled; // 0 ends the body
}

} // namespace norvalin
