#pragma once
// The HTTP server of the server role: the measurement protocol under "api/", the browser
// test page, and the one-client guard in front of downloads and uploads.
#include "core/serial_queue.h"
#include "measure/processor_load.h"
#include "platform/http_server.h"
#include "protocol/server_handlers.h"
#include "server/busy_guard.h"

#include <QObject>
#include <memory>
#include <optional>

namespace norvalin {

inline constexpr int kFirstServerPort = 52520;
inline constexpr int kLastServerPort = 52525;
inline constexpr size_t kMaxResultBody = 64 * 1024;

class NorvalinServer : public QObject {
    Q_OBJECT
public:
    using AssetLoader = std::function<std::optional<QByteArray>(const QString &path)>;
    using ConnectionIp = std::function<QString(const HttpRequestHead &request)>;

    explicit NorvalinServer(ProtocolHandlers handlers, QObject *parent = nullptr);
    ~NorvalinServer() override;

    // Listens on the first free port of firstPort..lastPort and gives it; gives the
    // current port when already listening. Queued behind any earlier start or stop.
    QCoro::Task<int> start();
    // Closes the server and every open connection at once. Queued likewise.
    QCoro::Task<void> stop();

    std::optional<int> port() const;
    ProtocolHandlers &handlers() { return m_handlers; }
    // Replaceable, so that tests can give the guard a clock of their own.
    BusyGuard &busyGuard() { return m_busyGuard; }
    const BusyGuard &busyGuard() const { return m_busyGuard; }
    // Samples this process while a tester holds the guard; tests give it a reader of their own.
    ProcessorLoadSampler &processorSampler() { return m_processor; }

    AssetLoader assetLoader;
    ConnectionIp connectionIp;
    // The address to listen on: every IPv4 address by default, or one address of either family
    // (a test's "::1").
    QString bindAddress = QStringLiteral("0.0.0.0");
    int firstPort = kFirstServerPort;
    int lastPort = kLastServerPort;
    HttpServerLimits limits;

    static QString defaultConnectionIp(const HttpRequestHead &request);

private:
    QCoro::Task<int> doStart();
    QCoro::Task<void> doStop();
    HttpExchange route(const HttpRequestHead &head);
    // On a daemon thread: the latency probes, and the downloads and uploads of the tester
    // that holds the guard (as the loop last decided it), served without the loop; nothing
    // for every other request.
    std::optional<HttpExchange> fastRoute(const HttpRequestHead &head);
    void publishHolder();
    // Samples the processor while a tester holds the guard and reports the load on the
    // replies of the throughput and latency paths.
    HttpExchange withProcessorLoad(const HttpRequestHead &head, HttpExchange exchange);
    bool takeProcessorVerdict();
    HttpReply staticReply(const QString &path) const;

    // What the daemon threads may read of the loop's decisions (defined by the source).
    struct FastLane;

    ProtocolHandlers m_handlers;
    BusyGuard m_busyGuard;
    ProcessorLoadSampler m_processor;
    std::shared_ptr<FastLane> m_lane;
    std::unique_ptr<HttpServer> m_httpServer; // after the guard: closed before it goes
    SerialQueue m_tail;
};

} // namespace norvalin
