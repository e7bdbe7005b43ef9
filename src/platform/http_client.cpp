#include "platform/http_client.h"

#include "platform/curl_loop.h"
#include "platform/http_transfer.h"

namespace norvalin {

QByteArray findHeader(const HttpHeaderList &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

void AbortTrigger::fire()
{
    if (m_fired) {
        return;
    }
    m_fired = true;
    if (auto handler = std::exchange(m_handler, {})) {
        handler();
    }
}

void AbortTrigger::setHandler(std::function<void()> handler)
{
    if (m_fired && handler) {
        handler();
        return;
    }
    m_handler = std::move(handler);
}

namespace detail {

HttpAwait::HttpAwait(std::shared_ptr<HttpTransfer> transfer, std::optional<std::chrono::milliseconds> limit)
    : m_transfer(std::move(transfer)), m_limit(limit)
{
}

HttpAwait::~HttpAwait()
{
    if (m_suspended && m_transfer) {
        m_transfer->waitPoint().forget(this);
    }
}

void HttpAwait::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    m_suspended = true;
    m_transfer->waitPoint().suspend(this, m_limit);
}

void HttpAwait::throwIfTimedOut(const char *what)
{
    m_suspended = false;
    if (!m_timedOut) {
        return;
    }
    const Error error = Error::timeout(
        QStringLiteral("%1 within %2 ms").arg(QString::fromLatin1(what)).arg(m_limit ? m_limit->count() : 0));
    m_transfer->fail(error);
    throw error;
}

} // namespace detail

SendOperation::~SendOperation()
{
    // Awaited no further (its coroutine went away): the request is dropped too.
    if (!m_delivered && m_transfer) {
        m_transfer->abandon();
    }
}

bool SendOperation::ready() const { return m_transfer->headersDone() || m_transfer->finished(); }

HttpResponseStream SendOperation::await_resume()
{
    m_delivered = true;
    throwIfTimedOut("no response");
    if (!m_transfer->headersDone()) {
        throw m_transfer->error().value_or(Error(Error::Kind::HttpClient, QStringLiteral("request abandoned")));
    }
    return HttpResponseStream(m_transfer);
}

GetOperation::GetOperation(std::shared_ptr<HttpTransfer> transfer, std::chrono::milliseconds limit)
    : HttpAwait(std::move(transfer), limit)
{
    m_transfer->collectAll();
}

GetOperation::~GetOperation()
{
    if (!m_delivered && m_transfer) {
        m_transfer->abandon();
    }
}

bool GetOperation::ready() const { return m_transfer->finished(); }

HttpResponse GetOperation::await_resume()
{
    m_delivered = true;
    throwIfTimedOut("no complete response");
    if (const auto &error = m_transfer->error()) {
        throw *error;
    }
    HttpResponse response;
    response.status = m_transfer->status();
    response.headers = m_transfer->headers();
    response.body = m_transfer->takeAll();
    response.completedAt = m_transfer->finishedAt();
    return response;
}

bool ReadOperation::ready() const { return m_transfer->hasPiece() || m_transfer->finished(); }

std::optional<BodyPiece> ReadOperation::await_resume()
{
    throwIfTimedOut("no data");
    // Data that arrived before a failure is handed out first; the failure comes next.
    if (m_transfer->hasPiece()) {
        return m_transfer->takePiece();
    }
    if (const auto &error = m_transfer->error()) {
        throw *error;
    }
    return std::nullopt;
}

ReadAllOperation::ReadAllOperation(std::shared_ptr<HttpTransfer> transfer,
                                   std::optional<std::chrono::milliseconds> limit)
    : HttpAwait(std::move(transfer), limit)
{
    m_transfer->collectAll();
}

bool ReadAllOperation::ready() const { return m_transfer->finished(); }

QByteArray ReadAllOperation::await_resume()
{
    throwIfTimedOut("response not complete");
    if (const auto &error = m_transfer->error()) {
        throw *error;
    }
    return m_transfer->takeAll();
}

HttpResponseStream &HttpResponseStream::operator=(HttpResponseStream &&other) noexcept
{
    if (this != &other) {
        abandon();
        m_transfer = std::move(other.m_transfer);
    }
    return *this;
}

HttpResponseStream::~HttpResponseStream() { abandon(); }

int HttpResponseStream::status() const { return m_transfer ? m_transfer->status() : 0; }

const HttpHeaderList &HttpResponseStream::headers() const
{
    static const HttpHeaderList none;
    return m_transfer ? m_transfer->headers() : none;
}

ReadOperation HttpResponseStream::read(std::optional<std::chrono::milliseconds> limit)
{
    Q_ASSERT(m_transfer);
    return ReadOperation(m_transfer, limit);
}

ReadAllOperation HttpResponseStream::readAll(std::optional<std::chrono::milliseconds> limit)
{
    Q_ASSERT(m_transfer);
    return ReadAllOperation(m_transfer, limit);
}

void HttpResponseStream::abandon()
{
    if (m_transfer) {
        m_transfer->abandon();
    }
}

HttpClient::HttpClient() : m_pool(std::make_unique<CurlMulti>()) {}

HttpClient::HttpClient(HttpClientOptions options) : m_options(std::move(options)), m_pool(std::make_unique<CurlMulti>()) {}

HttpClient::~HttpClient() { close(); }

void HttpClient::close() { m_pool.reset(); }

std::shared_ptr<HttpTransfer> HttpClient::start(HttpRequest request)
{
    if (request.extraCaFile.isEmpty()) {
        request.extraCaFile = m_options.extraCaFile;
    }
    auto transfer = std::make_shared<HttpTransfer>(std::move(request));
    if (!m_pool) {
        transfer->fail(Error(Error::Kind::HttpClient, QStringLiteral("HTTP client was closed")));
    } else {
        transfer->start(m_pool.get());
    }
    return transfer;
}

SendOperation HttpClient::send(HttpRequest request, std::optional<std::chrono::milliseconds> statusLimit)
{
    return SendOperation(start(std::move(request)), statusLimit);
}

GetOperation HttpClient::get(const QUrl &url, std::chrono::milliseconds limit)
{
    HttpRequest request;
    request.url = url;
    return GetOperation(start(std::move(request)), limit);
}

GetOperation HttpClient::fetch(HttpRequest request, std::chrono::milliseconds limit)
{
    return GetOperation(start(std::move(request)), limit);
}

} // namespace norvalin
