#include "platform/http_server.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/memory_file.h"
#include "platform/tcp_progress.h"
#include "platform/termination_signals.h"

#include <QSocketNotifier>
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
#include <sys/socket.h>
#include <unistd.h>

namespace norvalin {

namespace {

// Per-request state, kept by the daemon between the calls of the access handler.
struct RequestState {
    HttpExchange exchange;
    QByteArray body;
    bool replied = false;
    size_t received = 0;
    HttpServer::ReplyFlight *flight = nullptr;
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

    // Reports what the peer acknowledged since the last look; true when it moved.
    bool look()
    {
        const std::optional<quint64> now = tcpBytesAcked(fd);
        if (!now || *now <= acked) {
            return false;
        }
        const quint64 moved = *now - acked;
        acked = *now;
        if (onProgress) {
            onProgress(size_t(std::min<quint64>(moved, SIZE_MAX)));
        }
        return true;
    }
};

struct HttpServerCallbacks {
    static MHD_Result queue(HttpServer *server, MHD_Connection *connection, RequestState *state, HttpReply reply)
    {
        state->replied = true;
        MHD_Response *response = nullptr;
        if (reply.repeated) {
            response = fileResponse(server->m_pieceFile, *reply.repeated);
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
    // socket's acknowledged bytes instead.
    static void follow(HttpServer *server, MHD_Connection *connection, RequestState *state)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info == nullptr) {
            return;
        }
        auto *flight = new HttpServer::ReplyFlight{info->connect_fd, 0, state->exchange.onReplyPiece};
        flight->acked = tcpBytesAcked(flight->fd).value_or(0);
        state->flight = flight;
        server->m_flights.push_back(flight);
        if (!server->m_progressTimer->isActive()) {
            server->m_progressTimer->start();
        }
    }

    static void land(HttpServer *server, RequestState *state, MHD_RequestTerminationCode code)
    {
        HttpServer::ReplyFlight *flight = state->flight;
        state->flight = nullptr;
        std::erase(server->m_flights, flight);
        if (server->m_flights.empty()) {
            server->m_progressTimer->stop();
        }
        // A reply that went out whole is progress even when the last look saw it all.
        if (!flight->look() && code == MHD_REQUEST_TERMINATED_COMPLETED_OK && flight->onProgress) {
            flight->onProgress(0);
        }
        delete flight;
    }

    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url, const char *method,
                             const char *, const char *uploadData, size_t *uploadDataSize, void **slot)
    {
        auto *server = static_cast<HttpServer *>(cls);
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
            state = new RequestState{server->m_handler(head), {}, false, 0};
            *slot = state;
            ++server->m_activeRequests;
            if (state->exchange.immediate) {
                return queue(server, connection, state, std::move(*state->exchange.immediate));
            }
            if (state->exchange.keepBody > 0) {
                const char *declared = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
                if (declared != nullptr && std::strtoull(declared, nullptr, 10) > state->exchange.keepBody) {
                    return queue(server, connection, state, HttpReply::text(413, "request body too large"));
                }
            }
            return MHD_YES;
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
                state->exchange.onBodyPiece(n);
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
        HttpReply reply = state->exchange.finish ? state->exchange.finish(std::move(state->body))
                                                 : HttpReply::text(404, "not found");
        return queue(server, connection, state, std::move(reply));
    }

    static void completed(void *cls, MHD_Connection *, void **slot, MHD_RequestTerminationCode code)
    {
        auto *server = static_cast<HttpServer *>(cls);
        if (auto *state = static_cast<RequestState *>(*slot)) {
            if (state->flight != nullptr) {
                land(server, state, code);
            }
            delete state;
            *slot = nullptr;
            --server->m_activeRequests;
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
    // The daemon sends file replies with sendfile only when it is told that a reset
    // connection cannot raise SIGPIPE.
    ignoreBrokenPipes();
    MHD_Daemon *daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_USE_ERROR_LOG | MHD_USE_TURBO, 0, nullptr, nullptr,
        &HttpServerCallbacks::access, this,
        MHD_OPTION_EXTERNAL_LOGGER, &HttpServerCallbacks::log, nullptr,
        MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpServerCallbacks::completed, this,
        MHD_OPTION_CONNECTION_LIMIT, m_limits.connectionLimit,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_limits.perAddressLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_limits.connectionMemory,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    if (daemon == nullptr) {
        ::close(fd);
        throw Error::generic(QStringLiteral("HttpServer: the HTTP daemon could not be started on port %1").arg(port));
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    if (info == nullptr) {
        MHD_stop_daemon(daemon);
        throw Error::generic(QStringLiteral("HttpServer: the HTTP daemon has no event descriptor"));
    }
    m_daemon = daemon;
    m_port = boundPort;
    m_closePending = false;
    m_notifier = new QSocketNotifier(info->epoll_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HttpServer::runDaemon);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HttpServer::runDaemon);
    rearmTimer();
}

void HttpServer::close()
{
    if (m_inDaemon) {
        // Called from inside a request callback: finish after the daemon returns.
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
    delete m_notifier;
    m_notifier = nullptr;
    delete m_timer;
    m_timer = nullptr;
    // Stopping ends every reply in flight; their owners may be going away already.
    for (ReplyFlight *flight : m_flights) {
        flight->onProgress = nullptr;
    }
    m_progressTimer->stop();
    MHD_Daemon *daemon = m_daemon;
    m_daemon = nullptr;
    MHD_stop_daemon(daemon); // closes the listening socket and every connection at once
    m_port = 0;
}

void HttpServer::runDaemon()
{
    if (m_daemon == nullptr) {
        return;
    }
    m_inDaemon = true;
    MHD_run(m_daemon);
    m_inDaemon = false;
    if (m_closePending) {
        m_closePending = false;
        shutDown();
        return;
    }
    rearmTimer();
}

void HttpServer::reportProgress()
{
    // A callback may close the server; the daemon's completion then empties the list.
    const std::vector<ReplyFlight *> flights = m_flights;
    for (ReplyFlight *flight : flights) {
        if (std::find(m_flights.begin(), m_flights.end(), flight) != m_flights.end()) {
            flight->look();
        }
    }
}

void HttpServer::rearmTimer()
{
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(m_daemon, &timeout) == MHD_YES) {
        m_timer->start(int(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, INT_MAX)));
    } else {
        m_timer->stop();
    }
}

} // namespace norvalin
