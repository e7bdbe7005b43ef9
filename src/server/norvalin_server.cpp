#include "server/norvalin_server.h"

#include "core/errors.h"
#include "core/logging.h"
#include "server/bundle_asset_loader.h"

#include <atomic>
#include <mutex>

namespace norvalin {

// The loop decides who holds the guard and samples the load; the daemon threads read the
// outcome here. The holder's traffic renews the guard through touches posted to the loop,
// at most one on its way at a time.
struct NorvalinServer::FastLane {
    std::mutex mutex;
    QString holder; // the address the guard was last given to; empty before any
    std::atomic<bool> loadKnown{false};
    std::atomic<double> load{0.0};
    std::atomic<bool> touchPosted{false};

    bool holds(const QString &address)
    {
        std::lock_guard lock(mutex);
        return !holder.isEmpty() && holder == address;
    }
};

NorvalinServer::NorvalinServer(ProtocolHandlers handlers, QObject *parent)
    : QObject(parent)
    , assetLoader(&bundleAssetLoader)
    , connectionIp(&NorvalinServer::defaultConnectionIp)
    , m_handlers(std::move(handlers))
    , m_lane(std::make_shared<FastLane>())
{
    m_handlers.serverProcessorLimited = [this] { return takeProcessorVerdict(); };
    // The load that counts is that of the busiest daemon thread: one full thread is the
    // limit, whatever the others do.
    m_processor.setReader(busiestThreadReader([this] {
        return m_httpServer ? m_httpServer->daemonThreadClocks() : std::vector<clockid_t>{};
    }));
    // The series is the session's: it ends when the guard lapses.
    m_processor.afterSample = [this] {
        if (!m_busyGuard.busy()) m_processor.stop();
        const std::optional<double> load = m_processor.isRunning() ? m_processor.recentLoad() : std::nullopt;
        m_lane->load = load.value_or(0.0);
        m_lane->loadKnown = load.has_value();
    };
}

NorvalinServer::~NorvalinServer() = default;

QString NorvalinServer::defaultConnectionIp(const HttpRequestHead &request)
{
    return request.remoteAddress.isEmpty() ? QStringLiteral("unknown") : request.remoteAddress;
}

std::optional<int> NorvalinServer::port() const
{
    if (m_httpServer && m_httpServer->isListening()) {
        return m_httpServer->port();
    }
    return std::nullopt;
}

QCoro::Task<int> NorvalinServer::start()
{
    return m_tail.run<int>([this] { return doStart(); });
}

QCoro::Task<void> NorvalinServer::stop()
{
    return m_tail.run<void>([this] { return doStop(); });
}

QCoro::Task<int> NorvalinServer::doStart()
{
    if (auto current = port()) {
        co_return *current;
    }
    QString lastError;
    (void)m_handlers.garbageChunk(); // made here, read by the daemon threads from now on
    for (int candidate = firstPort; candidate <= lastPort; ++candidate) {
        auto server = std::make_unique<HttpServer>(
            [this](const HttpRequestHead &head) { return withProcessorLoad(head, route(head)); }, limits);
        server->setFastHandler([this](const HttpRequestHead &head) { return fastRoute(head); });
        try {
            server->listen(quint16(candidate), bindAddress);
        } catch (const Error &e) {
            if (e.kind() != Error::Kind::Socket) {
                throw;
            }
            lastError = e.toString();
            continue;
        }
        m_httpServer = std::move(server);
        qCInfo(lcServer) << "NorvalinServer: listening on port" << candidate;
        co_return candidate;
    }
    throw Error::state(QStringLiteral("NorvalinServer: no free port in %1-%2 (%3)")
                           .arg(firstPort)
                           .arg(lastPort)
                           .arg(lastError));
}

QCoro::Task<void> NorvalinServer::doStop()
{
    if (m_httpServer) {
        m_httpServer->close();
        m_httpServer.reset();
    }
    co_return;
}

HttpExchange NorvalinServer::route(const HttpRequestHead &head)
{
    HttpExchange exchange;
    const bool guarded = head.path == QStringLiteral("api/garbage")
                         || (head.path == QStringLiteral("api/empty") && head.method == "POST");
    ProtocolRequest request{head.method, head.path, head.query, {}, {}};

    if (guarded) {
        const QString address = connectionIp(head);
        if (!m_busyGuard.tryAcquire(address)) {
            exchange.immediate = ProtocolHandlers::busyReply();
            return exchange;
        }
        publishHolder();
        auto touch = [this, address](size_t) { m_busyGuard.touch(address); };
        if (head.method == "POST") {
            exchange.onBodyPiece = touch;
        }
        exchange.onReplyPiece = touch;
        exchange.finish = [this, request](QByteArray) { return m_handlers.route(request); };
        return exchange;
    }
    if (head.path.startsWith(QStringLiteral("api/"))) {
        request.context.insert(QString::fromLatin1(kClientIpKey), connectionIp(head));
        if (ProtocolHandlers::readsBody(head.path)) {
            exchange.keepBody = kMaxResultBody;
        }
        exchange.finish = [this, request](QByteArray body) mutable {
            request.body = std::move(body);
            return m_handlers.route(request);
        };
        return exchange;
    }
    exchange.finish = [this, path = head.path](QByteArray) { return staticReply(path); };
    return exchange;
}

void NorvalinServer::publishHolder()
{
    const QString holder = m_busyGuard.ownerIp().value_or(QString());
    std::lock_guard lock(m_lane->mutex);
    m_lane->holder = holder;
}

std::optional<HttpExchange> NorvalinServer::fastRoute(const HttpRequestHead &head)
{
    const bool upload = head.path == QStringLiteral("api/empty") && head.method == "POST";
    const bool probe = head.path == QStringLiteral("api/empty") && !upload;
    const bool download = head.path == QStringLiteral("api/garbage");
    if (!probe && !upload && !download) {
        return std::nullopt;
    }
    HttpExchange exchange;
    if (upload || download) {
        const QString address = connectionIp(head);
        if (!m_lane->holds(address)) {
            return std::nullopt; // the loop decides
        }
        auto touch = [this, lane = m_lane, address](size_t) {
            if (lane->touchPosted.exchange(true)) return;
            QMetaObject::invokeMethod(
                this,
                [this, lane, address] {
                    lane->touchPosted = false;
                    m_busyGuard.touch(address);
                    if (m_busyGuard.busy() && !m_processor.isRunning()) m_processor.start();
                },
                Qt::QueuedConnection);
        };
        touch(0); // the request itself renews the guard, as taking it again would
        if (upload) {
            exchange.onBodyPiece = touch;
        }
        exchange.onReplyPiece = touch;
    }
    const ProtocolRequest request{head.method, head.path, head.query, {}, {}};
    exchange.finish = [this, lane = m_lane, request](QByteArray) {
        // Only the two replies that read nothing but the chunk made at the start.
        HttpReply reply = request.path == QStringLiteral("api/garbage") ? m_handlers.garbage(request)
                                                                        : m_handlers.empty(request);
        if (lane->loadKnown) {
            reply.headers.append({QByteArray(kServerCpuHeader), serverCpuHeaderValue(lane->load)});
        }
        return reply;
    };
    return exchange;
}

HttpExchange NorvalinServer::withProcessorLoad(const HttpRequestHead &head, HttpExchange exchange)
{
    const bool reported = head.path == QStringLiteral("api/garbage") || head.path == QStringLiteral("api/empty");
    if (!reported || exchange.immediate || !exchange.finish) return exchange;
    if (m_busyGuard.busy() && !m_processor.isRunning()) m_processor.start();
    exchange.finish = [this, finish = std::move(exchange.finish)](QByteArray body) {
        HttpReply reply = finish(std::move(body));
        if (const std::optional<double> load = m_processor.isRunning() ? m_processor.recentLoad() : std::nullopt) {
            reply.headers.append({QByteArray(kServerCpuHeader), serverCpuHeaderValue(*load)});
        }
        return reply;
    };
    return exchange;
}

// The verdict on the session a posted result ends; the next result starts a new series.
bool NorvalinServer::takeProcessorVerdict()
{
    if (!m_processor.isRunning()) return false;
    const bool limited = m_processor.limited();
    m_processor.restartSeries();
    return limited;
}

HttpReply NorvalinServer::staticReply(const QString &path) const
{
    QString asset;
    QByteArray contentType;
    if (path.isEmpty() || path == QStringLiteral("index.html")) {
        asset = QStringLiteral("assets/web/index.html");
        contentType = "text/html; charset=utf-8";
    } else if (path == QStringLiteral("norvalin-engine.js")) {
        asset = QStringLiteral("assets/web/norvalin-engine.js");
        contentType = "application/javascript; charset=utf-8";
    } else {
        return HttpReply::text(404, "not found");
    }
    const std::optional<QByteArray> bytes = assetLoader ? assetLoader(asset) : std::nullopt;
    if (!bytes) {
        return HttpReply::text(404, QByteArray("asset unavailable: ") + asset.toUtf8());
    }
    return HttpReply{200, {{"content-type", contentType}, {"cache-control", "no-store"}}, *bytes, {}};
}

} // namespace norvalin
