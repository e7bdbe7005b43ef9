#pragma once
// A small HTTP/1.1 server on libmicrohttpd, driven by the Qt event loop: the daemon's
// epoll descriptor sits under a QSocketNotifier and its time-outs under a QTimer, so it
// runs no threads of its own. The listening socket is bound here, so bind errors keep
// the operating system's text and code.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;
class QSocketNotifier;
class QTimer;

namespace norvalin {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One shared piece of memory sent again and again up to a length, with a Content-Length, so
// a bulk reply costs no buffer of its own. A reply no longer than the server's memory file of
// the piece (kPieceFileBytes) goes out with sendfile from that file's pages, copied by no one;
// a longer one, or one not fromFile, goes out straight from the piece (the operating system
// copies it into the socket; nothing else does).
struct HttpRepeatedBody {
    QByteArray piece; // not empty
    quint64 length = 0;
    bool fromFile = true;
};
inline constexpr quint64 kPieceFileBytes = 4u << 20;

struct HttpReply {
    unsigned status = 200;
    HttpHeaders headers;
    QByteArray body; // used when repeated is empty
    std::optional<HttpRepeatedBody> repeated;

    static HttpReply text(unsigned status, const QByteArray &body) { return {status, {}, body, {}}; }
};

struct HttpRequestHead {
    QByteArray method;
    QString path; // relative to the root, without the leading slash, percent-decoded
    QUrlQuery query;
    QString remoteAddress; // numeric text; empty when the connection did not say
};

// What the server does with one request once its head has arrived.
struct HttpExchange {
    // Answer at once, without reading the body (the connection is closed after it when
    // a body was still coming).
    std::optional<HttpReply> immediate;
    // Bytes of the body to keep for finish(); a longer body is answered with 413.
    // 0 discards the body while reading it.
    size_t keepBody = 0;
    std::function<void(size_t bytes)> onBodyPiece;        // every piece of the body read
    std::function<HttpReply(QByteArray body)> finish;     // once the body has ended
    // Progress of a repeated reply: the bytes the peer has acknowledged since the last
    // call, about once a second while that grows and once more when the reply ends.
    std::function<void(size_t bytes)> onReplyPiece;
};

struct HttpServerLimits {
    unsigned connectionLimit = 256;        // open connections at once
    unsigned perAddressLimit = 64;         // open connections from one address
    std::chrono::seconds idleTimeout{30};  // a connection with no traffic for this long is closed
    // Per-connection buffer pool: it holds the request head (so it also bounds the size of
    // the headers) and the read buffer an upload's body passes through. An upload costs the
    // server less the more one read takes: over a fast link 1 MiB receives for about two
    // thirds of the processor time per byte of 320 KiB, and no faster at 2 MiB. The daemon
    // touches the whole pool of a connection once it has served a request there, so this is
    // also what each such open connection holds.
    size_t connectionMemory = 1u << 20;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpExchange(const HttpRequestHead &)>;

    explicit HttpServer(Handler handler, HttpServerLimits limits = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    // Binds 0.0.0.0:port, or the given IPv4 or IPv6 address ("::1", "::"; an IPv6 socket
    // takes IPv6 alone), and starts serving. Throws Error (kind Socket) when the port cannot
    // be bound, Error (kind Generic) for any other failure.
    void listen(quint16 port, const QString &address = QStringLiteral("0.0.0.0"));
    // Closes the listening socket and every open connection at once.
    void close();
    bool isListening() const { return m_daemon != nullptr; }
    quint16 port() const { return m_port; }
    // Number of requests whose handling is under way (for tests and diagnostics).
    int activeRequests() const { return m_activeRequests; }

    // How often the progress of repeated replies is looked at.
    static constexpr std::chrono::milliseconds kProgressInterval{1000};
    // A repeated reply in flight whose progress is reported (defined and used only by
    // the server's own source).
    struct ReplyFlight;
    // The memory file a repeated piece is sent from (defined by the server's own source).
    struct PieceFile;

private:
    friend struct HttpServerCallbacks;
    void runDaemon();
    void rearmTimer();
    void shutDown();
    void reportProgress();

    Handler m_handler;
    HttpServerLimits m_limits;
    MHD_Daemon *m_daemon = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::vector<ReplyFlight *> m_flights;
    std::unique_ptr<PieceFile> m_pieceFile;
    quint16 m_port = 0;
    int m_activeRequests = 0;
    bool m_inDaemon = false;   // inside MHD_run: closing must wait until it returns
    bool m_closePending = false;
};

} // namespace norvalin
