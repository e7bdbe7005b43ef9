#include "platform/http_server.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/memory_file.h"
#include "platform/tcp_progress.h"
#include "platform/termination_signals.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvalin {

namespace {

// Per-request state, kept by the daemon between the calls of the access handler.
// The body pieces of an exchange of the loop's, gathered on the daemon's thread and heard on
// the loop, at most one call on its way at a time.
struct BodyProgress {
    std::function<void(size_t)> onPiece;
    std::atomic<size_t> pending{0};
    std::atomic<bool> posted{false};
};

// Per-request state, kept by the daemon between the calls of the access handler; used on the
// daemon thread of its connection, and by the loop only while that connection is suspended.
struct RequestState {
    HttpExchange exchange;
    QByteArray body;
    bool replied = false;
    size_t received = 0;
    HttpServer::ReplyFlight *flight = nullptr;
    bool onDaemon = false;  // the fast handler's exchange: its callbacks run where they are called
    bool started = false;   // the exchange is known and the head has been judged by it
    bool finishing = false; // the loop was asked for the reply
    bool dropped = false;   // the server closed while the loop was asked
    std::optional<HttpReply> reply; // the loop's reply, until it is queued
    std::shared_ptr<BodyProgress> bodyProgress;
};

// How far past its limit a body that is too long is still read, so that it can be
// answered with 413 before the connection is given up.
constexpr size_t kDiscardFactor = 16;

QString remoteAddressOf(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) {
        return {};
    }
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr *addr = info->client_addr;
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(addr)->sin_addr, text, sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_addr, text, sizeof text);
    }
    return QString::fromLatin1(text);
}

MHD_Result collectArgument(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *query = static_cast<QUrlQuery *>(cls);
    query->addQueryItem(QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString());
    return MHD_YES;
}

// Keeps the repeated piece alive for as long as the daemon sends from it.
void freePiece(void *cls) { delete static_cast<QByteArray *>(cls); }

MHD_Response *repeatedResponse(const HttpRepeatedBody &body)
{
    const quint64 pieceSize = quint64(body.piece.size());
    if (pieceSize == 0) {
        return nullptr;
    }
    const quint64 count = (body.length + pieceSize - 1) / pieceSize;
    if (count > UINT_MAX) {
        return nullptr;
    }
    std::vector<MHD_IoVec> vectors(size_t(count), MHD_IoVec{body.piece.constData(), size_t(pieceSize)});
    if (!vectors.empty() && body.length % pieceSize != 0) {
        vectors.back().iov_len = size_t(body.length % pieceSize);
    }
    auto *kept = new QByteArray(body.piece);
    // The daemon copies the vectors themselves, not what they point at.
    MHD_Response *response = MHD_create_response_from_iovec(vectors.data(), unsigned(vectors.size()), &freePiece, kept);
    if (response == nullptr) {
        delete kept;
    }
    return response;
}

} // namespace

struct HttpServer::PieceFile {
    QByteArray piece; // keeps the piece's bytes, so that the same piece is known again
    // Empty when the file could not be made: the piece's replies then go out from memory,
    // without trying again for every request.
    std::optional<MemoryFile> file;

    // The piece written whole as many times as fit in kPieceFileBytes (once at least).
    explicit PieceFile(const QByteArray &repeated) : piece(repeated)
    {
        const qsizetype copies = std::max<qsizetype>(1, qsizetype(kPieceFileBytes) / repeated.size());
        try {
            file.emplace("norvalin-reply", repeated.repeated(copies));
        } catch (const Error &e) {
            qCWarning(lcServer) << "replies go out from memory:" << e.toString();
        }
    }
    bool holds(const QByteArray &other) const
    {
        return other.constData() == piece.constData() && other.size() == piece.size();
    }
};

namespace {

// A reply from the memory file of its piece, sent with sendfile; nothing when it is longer
// than the file or the file cannot be had (the reply then goes out from the piece).
MHD_Response *fileResponse(std::unique_ptr<HttpServer::PieceFile> &cache, const HttpRepeatedBody &body)
{
    if (!body.fromFile || body.length == 0 || body.piece.isEmpty()) {
        return nullptr;
    }
    if (!cache || !cache->holds(body.piece)) {
        cache = std::make_unique<HttpServer::PieceFile>(body.piece);
    }
    if (!cache->file || body.length > quint64(cache->file->size())) {
        return nullptr;
    }
    // The daemon closes the descriptor it is given once the reply is done with.
    const int fd = ::fcntl(cache->file->descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    MHD_Response *response = MHD_create_response_from_fd64(body.length, fd);
    if (response == nullptr) {
        ::close(fd);
    }
    return response;
}

} // namespace

struct HttpServer::ReplyFlight {
    int fd = -1;
    quint64 acked = 0;
    std::function<void(size_t)> onProgress;
    bool onLoop = true; // onProgress belongs to the loop's exchange

    // What the peer acknowledged since the last look (0 when nothing moved).
    quint64 moved()
    {
        const std::optional<quint64> now = tcpBytesAcked(fd);
        if (!now || *now <= acked) {
            return 0;
        }
        const quint64 n = *now - acked;
        acked = *now;
        return n;
    }
};

struct HttpServer::Waiting {
    MHD_Connection *connection = nullptr;
    RequestState *state = nullptr;
    std::function<void(RequestState &)> step; // what the loop does for the request
};

struct HttpServerCallbacks {
    static MHD_Result queue(HttpServer *server, MHD_Connection *connection, RequestState *state, HttpReply reply)
    {
        state->replied = true;
        MHD_Response *response = nullptr;
        if (reply.repeated) {
            {
                std::lock_guard lock(server->m_mutex);
                response = fileResponse(server->m_pieceFile, *reply.repeated);
            }
            if (response == nullptr) {
                response = repeatedResponse(*reply.repeated);
            }
            if (response != nullptr && state->exchange.onReplyPiece) {
                follow(server, connection, state);
            }
        } else {
            response = MHD_create_response_from_buffer(size_t(reply.body.size()), const_cast<char *>(reply.body.constData()),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (response == nullptr) {
            return MHD_NO;
        }
        for (const auto &[name, value] : reply.headers) {
            MHD_add_response_header(response, name.constData(), value.constData());
        }
        const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
        MHD_destroy_response(response);
        return queued;
    }

    // A repeated reply goes out without calling back, so its progress is read from the
    // socket's acknowledged bytes instead, by the server's timer on its loop.
    static void follow(HttpServer *server, MHD_Connection *connection, RequestState *state)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info == nullptr) {
            return;
        }
        auto *flight = new HttpServer::ReplyFlight{info->connect_fd, 0, state->exchange.onReplyPiece, !state->onDaemon};
        flight->acked = tcpBytesAcked(flight->fd).value_or(0);
        state->flight = flight;
        std::lock_guard lock(server->m_mutex);
        server->m_flights.push_back(flight);
    }

    // The end of a followed reply. True when its last report (and the count of active
    // requests) was handed to the loop.
    static bool land(HttpServer *server, RequestState *state, MHD_RequestTerminationCode code)
    {
        HttpServer::ReplyFlight *flight = state->flight;
        state->flight = nullptr;
        std::function<void(size_t)> report;
        quint64 moved = 0;
        {
            std::lock_guard lock(server->m_mutex);
            std::erase(server->m_flights, flight);
            moved = flight->moved();
            report = flight->onProgress;
        }
        const bool onLoop = flight->onLoop;
        delete flight;
        // A reply that went out whole is progress even when the last look saw it all.
        if (!report || (moved == 0 && code != MHD_REQUEST_TERMINATED_COMPLETED_OK)) {
            return false;
        }
        const size_t n = size_t(std::min<quint64>(moved, SIZE_MAX));
        if (!onLoop) {
            report(n);
            return false;
        }
        QMetaObject::invokeMethod(
            server,
            [server, report = std::move(report), n] {
                if (server->m_daemon != nullptr) {
                    report(n);
                }
                --server->m_activeRequests;
            },
            Qt::QueuedConnection);
        return true;
    }

    static void bodyPiece(HttpServer *server, RequestState *state, size_t n)
    {
        if (state->onDaemon) {
            state->exchange.onBodyPiece(n);
            return;
        }
        if (!state->bodyProgress) {
            state->bodyProgress = std::make_shared<BodyProgress>();
            state->bodyProgress->onPiece = state->exchange.onBodyPiece;
        }
        BodyProgress &progress = *state->bodyProgress;
        progress.pending.fetch_add(n);
        if (!progress.posted.exchange(true)) {
            QMetaObject::invokeMethod(
                server,
                [server, kept = state->bodyProgress] {
                    kept->posted = false;
                    const size_t pending = kept->pending.exchange(0);
                    if (pending > 0 && server->m_daemon != nullptr) {
                        kept->onPiece(pending);
                    }
                },
                Qt::QueuedConnection);
        }
    }

    // The head was read and the exchange is known: what the head alone decides.
    static std::optional<MHD_Result> begin(HttpServer *server, MHD_Connection *connection, RequestState *state)
    {
        state->started = true;
        if (state->exchange.immediate) {
            return queue(server, connection, state, std::move(*state->exchange.immediate));
        }
        if (state->exchange.keepBody > 0) {
            const char *declared = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (declared != nullptr && std::strtoull(declared, nullptr, 10) > state->exchange.keepBody) {
                return queue(server, connection, state, HttpReply::text(413, "request body too large"));
            }
        }
        return std::nullopt;
    }

    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url, const char *method,
                             const char *, const char *uploadData, size_t *uploadDataSize, void **slot)
    {
        auto *server = static_cast<HttpServer *>(cls);
        server->noteDaemonThread();
        auto *state = static_cast<RequestState *>(*slot);
        if (state == nullptr) {
            // The head has arrived: decide what to do with this request.
            HttpRequestHead head;
            head.method = QByteArray(method);
            QByteArray rawPath(url ? url : "");
            if (rawPath.startsWith('/')) {
                rawPath.remove(0, 1);
            }
            head.path = QString::fromUtf8(rawPath);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectArgument, &head.query);
            head.remoteAddress = remoteAddressOf(connection);
            state = new RequestState;
            *slot = state;
            ++server->m_activeRequests;
            std::optional<HttpExchange> fast = server->m_fastHandler ? server->m_fastHandler(head) : std::nullopt;
            if (!fast) {
                server->askLoop(new HttpServer::Waiting{
                    connection, state, [server, head](RequestState &s) { s.exchange = server->m_handler(head); }});
                return MHD_YES;
            }
            state->exchange = std::move(*fast);
            state->onDaemon = true;
            return begin(server, connection, state).value_or(MHD_YES);
        }
        if (state->dropped) {
            return MHD_NO; // the server closed while the loop was asked
        }
        if (!state->started) {
            // Resumed with the loop's exchange.
            if (const std::optional<MHD_Result> done = begin(server, connection, state)) {
                return *done;
            }
            if (*uploadDataSize == 0) {
                return MHD_YES;
            }
        }
        if (state->replied) {
            // A reply went out before the body ended; drop the rest of it.
            *uploadDataSize = 0;
            return MHD_YES;
        }
        if (*uploadDataSize > 0) {
            const size_t n = *uploadDataSize;
            *uploadDataSize = 0;
            if (state->exchange.onBodyPiece) {
                bodyPiece(server, state, n);
            }
            if (state->exchange.keepBody > 0) {
                state->received += n;
                if (state->received > state->exchange.keepBody) {
                    // Too long to keep (a chunked body declares no length). The reply can only
                    // go out once the body has ended: discard a little more, then give up on
                    // the connection rather than read an endless body.
                    state->body.clear();
                    return state->received > kDiscardFactor * state->exchange.keepBody ? MHD_NO : MHD_YES;
                }
                state->body.append(uploadData, qsizetype(n));
            }
            return MHD_YES;
        }
        if (state->exchange.keepBody > 0 && state->received > state->exchange.keepBody) {
            return queue(server, connection, state, HttpReply::text(413, "request body too large"));
        }
        if (state->onDaemon) {
            HttpReply reply = state->exchange.finish ? state->exchange.finish(std::move(state->body))
                                                     : HttpReply::text(404, "not found");
            return queue(server, connection, state, std::move(reply));
        }
        if (state->reply) {
            HttpReply reply = std::move(*state->reply);
            state->reply.reset();
            return queue(server, connection, state, std::move(reply));
        }
        if (!state->finishing) {
            state->finishing = true;
            server->askLoop(new HttpServer::Waiting{connection, state, [](RequestState &s) {
                                                        s.reply = s.exchange.finish ? s.exchange.finish(std::move(s.body))
                                                                                    : HttpReply::text(404, "not found");
                                                    }});
        }
        return MHD_YES;
    }

    static void completed(void *cls, MHD_Connection *, void **slot, MHD_RequestTerminationCode code)
    {
        auto *server = static_cast<HttpServer *>(cls);
        if (auto *state = static_cast<RequestState *>(*slot)) {
            const bool handedOver = state->flight != nullptr && land(server, state, code);
            delete state;
            *slot = nullptr;
            if (!handedOver) {
                --server->m_activeRequests;
            }
        }
    }

    static void log(void *, const char *fmt, va_list ap)
    {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        qCDebug(lcServer).noquote() << QString::fromLocal8Bit(text).trimmed();
    }
};

HttpServer::HttpServer(Handler handler, HttpServerLimits limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_progressTimer(new QTimer(this))
{
    m_progressTimer->setInterval(kProgressInterval);
    connect(m_progressTimer, &QTimer::timeout, this, &HttpServer::reportProgress);
}

HttpServer::~HttpServer()
{
    m_closePending = false;
    m_inLoopStep = false;
    shutDown();
}

void HttpServer::listen(quint16 port, const QString &address)
{
    if (m_daemon != nullptr) {
        throw Error::state(QStringLiteral("HttpServer: already listening"));
    }
    // An IPv4 address, or an IPv6 one (that address alone: no IPv4 traffic through it).
    sockaddr_storage addr{};
    socklen_t addrLength = 0;
    const QByteArray text = address.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&addr);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&addr);
    if (::inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        addrLength = sizeof *v4;
    } else if (::inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        addrLength = sizeof *v6;
    } else {
        throw Error::generic(QStringLiteral("not an IP address: %1").arg(address));
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw Error::fromErrno(QStringLiteral("Failed to create server socket"), errno);
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (addr.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), addrLength) != 0 || ::listen(fd, 128) != 0) {
        const int err = errno;
        ::close(fd);
        throw Error::socket(QStringLiteral("Failed to create server socket, address = %1, port = %2").arg(address).arg(port),
                            err, QString::fromLocal8Bit(std::strerror(err)));
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
    const quint16 boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                                                : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);

    const unsigned idleSeconds = unsigned(m_limits.idleTimeout.count());
    const unsigned threads = m_limits.threads > 0 ? m_limits.threads
                                                  : unsigned(std::clamp(QThread::idealThreadCount(), 1, 4));
    // The daemon sends file replies with sendfile only when it is told that a reset
    // connection cannot raise SIGPIPE.
    ignoreBrokenPipes();
    MHD_Daemon *daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, &HttpServerCallbacks::access, this,
        MHD_OPTION_EXTERNAL_LOGGER, &HttpServerCallbacks::log, nullptr,
        MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpServerCallbacks::completed, this,
        MHD_OPTION_CONNECTION_LIMIT, m_limits.connectionLimit,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_limits.perAddressLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_limits.connectionMemory,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_THREAD_POOL_SIZE, threads > 1 ? threads : 0u,
        MHD_OPTION_END);
    if (daemon == nullptr) {
        ::close(fd);
        throw Error::generic(QStringLiteral("HttpServer: the HTTP daemon could not be started on port %1").arg(port));
    }
    m_daemon = daemon;
    m_port = boundPort;
    m_closePending = false;
    m_progressTimer->start();
}

void HttpServer::close()
{
    if (m_inLoopStep) {
        // Called from a step for a waiting request: finish once its connection was resumed.
        m_closePending = true;
        return;
    }
    shutDown();
}

void HttpServer::shutDown()
{
    if (m_daemon == nullptr) {
        return;
    }
    m_progressTimer->stop();
    std::vector<Waiting *> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting.swap(m_waiting);
        // Stopping ends every reply in flight; their owners may be going away already.
        for (ReplyFlight *flight : m_flights) {
            flight->onProgress = nullptr;
        }
    }
    // Requests that wait for this loop are given up: resumed, they close their connections.
    for (Waiting *w : waiting) {
        w->state->dropped = true;
        MHD_resume_connection(w->connection);
        delete w;
    }
    MHD_Daemon *daemon = m_daemon;
    m_daemon = nullptr;
    MHD_stop_daemon(daemon); // closes the listening socket and every connection, ends the threads
    {
        std::lock_guard lock(m_mutex);
        m_threadClocks.clear();
    }
    m_port = 0;
}

void HttpServer::askLoop(Waiting *waiting)
{
    MHD_suspend_connection(waiting->connection);
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(waiting);
    }
    QMetaObject::invokeMethod(this, [this, waiting] { answer(waiting); }, Qt::QueuedConnection);
}

void HttpServer::answer(Waiting *waiting)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_waiting.begin(), m_waiting.end(), waiting) == m_waiting.end()) {
            return; // given up by a close
        }
        std::erase(m_waiting, waiting);
    }
    m_inLoopStep = true;
    try {
        waiting->step(*waiting->state);
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "HttpServer: a request's handler failed:" << e.what();
        waiting->state->exchange = HttpExchange{};
        waiting->state->exchange.immediate = HttpReply::text(500, "internal error");
    } catch (...) {
        qCWarning(lcServer) << "HttpServer: a request's handler failed";
        waiting->state->exchange = HttpExchange{};
        waiting->state->exchange.immediate = HttpReply::text(500, "internal error");
    }
    m_inLoopStep = false;
    MHD_Connection *connection = waiting->connection;
    delete waiting;
    MHD_resume_connection(connection);
    if (m_closePending) {
        m_closePending = false;
        shutDown();
    }
}

void HttpServer::noteDaemonThread()
{
    thread_local bool noted = false; // a daemon thread serves one daemon and ends with it
    if (noted) {
        return;
    }
    noted = true;
    clockid_t clock{};
    if (::pthread_getcpuclockid(::pthread_self(), &clock) == 0) {
        std::lock_guard lock(m_mutex);
        m_threadClocks.push_back(clock);
    }
}

std::vector<clockid_t> HttpServer::daemonThreadClocks() const
{
    std::lock_guard lock(m_mutex);
    return m_threadClocks;
}

void HttpServer::reportProgress()
{
    // Looked at under the lock (a daemon thread may end a flight meanwhile), reported after
    // it: a report may close the server.
    std::vector<std::pair<std::function<void(size_t)>, size_t>> reports;
    {
        std::lock_guard lock(m_mutex);
        for (ReplyFlight *flight : m_flights) {
            const quint64 moved = flight->moved();
            if (moved > 0 && flight->onProgress) {
                reports.emplace_back(flight->onProgress, size_t(std::min<quint64>(moved, SIZE_MAX)));
            }
        }
    }
    for (const auto &[report, n] : reports) {
        if (m_daemon == nullptr) {
            return;
        }
        report(n);
    }
}

} // namespace norvalin
