#pragma once
// The HTTP client: libcurl on the Qt event loop. One HttpClient is one pool of
// persistent connections; closing it (or destroying it) closes them. Operations are
// awaited from coroutines:
//
//   HttpResponse r = co_await client.get(url, 5s);              // status and whole body
//   HttpResponseStream s = co_await client.send(request, 5s);   // status first ...
//   while (auto piece = co_await s.read(5s)) { ... }            // ... then the body
//
// Every wait takes its own time limit; an expired limit raises Error kind Timeout and
// closes that request's connection. Failures of the connection come out as the error
// family of core/errors.h. Abandoning a response part-way closes its connection.
#include "core/errors.h"
#include "platform/wait_point.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace norvalin {

class CurlMulti;
class HttpTransfer;

using HttpHeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

// The value of the first header of that name (case-insensitive), or a null array.
QByteArray findHeader(const HttpHeaderList &headers, QByteArrayView name);

// A request body of unknown length, produced while it is sent (chunked transfer coding).
// The client calls it only when the connection can take more; each call gives the next
// piece, valid until the next call, and std::nullopt ends the body. It runs inside the
// HTTP library's callback: it must not start, abandon or abort any request itself.
using BodySource = std::function<std::optional<QByteArrayView>()>;

// A one-shot signal that aborts the request it is attached to: sending fails.
class AbortTrigger {
public:
    void fire();
    bool fired() const { return m_fired; }
    // For the HTTP client: called once on fire (at once if it already fired).
    void setHandler(std::function<void()> handler);

private:
    bool m_fired = false;
    std::function<void()> m_handler;
};

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaderList headers;
    QByteArray body;        // a body of known length, or
    BodySource bodySource;  // a streamed body of unknown length
    std::shared_ptr<AbortTrigger> abortTrigger;
    // false: the response body is counted as it arrives and dropped, never stored.
    bool keepBody = true;
    // A body collected whole (get, readAll) may not grow beyond this.
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    // A streamed body: when above 0, about how many of its bytes may wait in the client's
    // upload buffer (at most 1 MiB of them) and again unsent in the socket (its
    // TCP_NOTSENT_LOWAT) before the source is asked for more. 0: a 1 MiB upload buffer and
    // as much as the kernel's send buffer takes.
    qint64 sendQueueBytes = 0;
    // https: a PEM bundle of certificate authorities trusted beside the system's own (for a
    // private service). Certificates are always verified; there is no way to turn that off.
    QString extraCaFile;
};

struct HttpResponse {
    int status = 0;
    HttpHeaderList headers;
    QByteArray body;
    // When the last byte was in (before the waiting coroutine was resumed).
    std::chrono::steady_clock::time_point completedAt;
    QByteArray header(QByteArrayView name) const { return findHeader(headers, name); }
};

// What arrived since the last read. data is empty when the request does not keep its body.
struct BodyPiece {
    qint64 size = 0;
    QByteArray data;
};

namespace detail {

// Shared by the client's awaitables: waits on one transfer's progress.
class HttpAwait : public WaitPoint::Waiter {
public:
    // Movable before it is awaited (the compiler may move it into the coroutine frame).
    HttpAwait(HttpAwait &&other) noexcept = default;
    HttpAwait &operator=(HttpAwait &&) = delete;
    ~HttpAwait() override;
    bool await_ready() const { return ready(); }
    void await_suspend(std::coroutine_handle<> handle);

protected:
    HttpAwait(std::shared_ptr<HttpTransfer> transfer, std::optional<std::chrono::milliseconds> limit);
    // When the limit passed: closes the connection and throws a time-out naming it.
    void throwIfTimedOut(const char *what);

    std::shared_ptr<HttpTransfer> m_transfer;
    std::optional<std::chrono::milliseconds> m_limit;
    bool m_suspended = false;
};

} // namespace detail

class HttpResponseStream;

// co_await gives the response stream once the status and headers are in.
class SendOperation final : public detail::HttpAwait {
public:
    SendOperation(SendOperation &&other) noexcept
        : HttpAwait(std::move(other)), m_delivered(std::exchange(other.m_delivered, true)) {}
    ~SendOperation() override;
    bool ready() const override;
    HttpResponseStream await_resume();

private:
    friend class HttpClient;
    SendOperation(std::shared_ptr<HttpTransfer> transfer, std::optional<std::chrono::milliseconds> limit)
        : HttpAwait(std::move(transfer), limit) {}
    bool m_delivered = false;
};

// co_await gives the whole response.
class GetOperation final : public detail::HttpAwait {
public:
    GetOperation(GetOperation &&other) noexcept
        : HttpAwait(std::move(other)), m_delivered(std::exchange(other.m_delivered, true)) {}
    ~GetOperation() override;
    bool ready() const override;
    HttpResponse await_resume();

private:
    friend class HttpClient;
    GetOperation(std::shared_ptr<HttpTransfer> transfer, std::chrono::milliseconds limit);
    bool m_delivered = false;
};

// co_await gives the next piece of the body, or std::nullopt at its end.
class ReadOperation final : public detail::HttpAwait {
public:
    bool ready() const override;
    std::optional<BodyPiece> await_resume();

private:
    friend class HttpResponseStream;
    ReadOperation(std::shared_ptr<HttpTransfer> transfer, std::optional<std::chrono::milliseconds> limit)
        : HttpAwait(std::move(transfer), limit) {}
};

// co_await gives the rest of the body (empty when it is only counted).
class ReadAllOperation final : public detail::HttpAwait {
public:
    bool ready() const override;
    QByteArray await_resume();

private:
    friend class HttpResponseStream;
    ReadAllOperation(std::shared_ptr<HttpTransfer> transfer, std::optional<std::chrono::milliseconds> limit);
};

// A response whose status is known and whose body is read piece by piece. Destroying
// it before the end abandons the rest (and closes the connection).
class HttpResponseStream {
public:
    HttpResponseStream() = default;
    HttpResponseStream(HttpResponseStream &&) noexcept = default;
    HttpResponseStream &operator=(HttpResponseStream &&other) noexcept;
    ~HttpResponseStream();

    int status() const;
    const HttpHeaderList &headers() const;
    QByteArray header(QByteArrayView name) const { return findHeader(headers(), name); }

    // Each read waits at most limit for something new (no limit when absent).
    ReadOperation read(std::optional<std::chrono::milliseconds> limit);
    // The whole rest of the body within limit.
    ReadAllOperation readAll(std::optional<std::chrono::milliseconds> limit);
    // Stops reading: the rest of the body is dropped and the connection closed.
    void abandon();

private:
    friend class SendOperation;
    explicit HttpResponseStream(std::shared_ptr<HttpTransfer> transfer) : m_transfer(std::move(transfer)) {}
    std::shared_ptr<HttpTransfer> m_transfer;
};

// What every request of one client shares.
struct HttpClientOptions {
    QString extraCaFile; // see HttpRequest::extraCaFile
};

class HttpClient {
public:
    HttpClient();
    explicit HttpClient(HttpClientOptions options);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request; co_await waits at most statusLimit (no limit when absent) for
    // the status and headers.
    SendOperation send(HttpRequest request, std::optional<std::chrono::milliseconds> statusLimit);
    // A GET whose complete reply must arrive within limit.
    GetOperation get(const QUrl &url, std::chrono::milliseconds limit);
    // The same for a request of one's own (its headers, say).
    GetOperation fetch(HttpRequest request, std::chrono::milliseconds limit);

    // Fails the requests in flight and closes every connection; later requests fail.
    void close();
    bool isClosed() const { return !m_pool; }

private:
    std::shared_ptr<HttpTransfer> start(HttpRequest request);
    HttpClientOptions m_options;
    std::unique_ptr<CurlMulti> m_pool;
};

} // namespace norvalin
