#pragma once
// A small HTTP/1.1 server on libmicrohttpd. The daemon moves bytes on threads of its own
// (a pool of epoll loops, one per core up to HttpServerLimits::threads), so that no frame,
// binding or database write of the main loop delays a reply, and a download's bytes are
// not held to one core. Decisions stay on the loop that made the server: a request goes to
// the Handler there (its connection waits, suspended, until the loop has answered), and so
// do its body's progress, its finish and its reply's progress. Only what the FastHandler
// takes is served on the daemon's threads alone. The listening socket is bound here, so bind
// errors keep the operating system's text and code.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;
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
    // Threads of the daemon; 0: one per core, at most 4 (a test's four streams each get one).
    unsigned threads = 0;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpExchange(const HttpRequestHead &)>;
    // Asked first, on a daemon thread, for every request: an exchange it gives is served
    // there, and every callback of that exchange is then called on a daemon thread or the
    // server's own (so each must be safe from any thread); nothing hands the request to
    // the Handler. For the paths of a test that must never wait for the loop.
    using FastHandler = std::function<std::optional<HttpExchange>(const HttpRequestHead &)>;

    explicit HttpServer(Handler handler, HttpServerLimits limits = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    // Set before listen().
    void setFastHandler(FastHandler handler) { m_fastHandler = std::move(handler); }
    // The processor clocks of the daemon threads that have served a request so far.
    std::vector<clockid_t> daemonThreadClocks() const;

    // Binds 0.0.0.0:port, or the given IPv4 or IPv6 address ("::1", "::"; an IPv6 socket
    // takes IPv6 alone), and starts serving. Throws Error (kind Socket) when the port cannot
    // be bound, Error (kind Generic) for any other failure.
    void listen(quint16 port, const QString &address = QStringLiteral("0.0.0.0"));
    // Closes the listening socket and every open connection at once.
    void close();
    bool isListening() const { return m_daemon != nullptr; }
    quint16 port() const { return m_port; }
    // Number of requests whose handling is under way (for tests and diagnostics).
    int activeRequests() const { return m_activeRequests.load(); }

    // How often the progress of repeated replies is looked at.
    static constexpr std::chrono::milliseconds kProgressInterval{1000};
    // A repeated reply in flight whose progress is reported (defined and used only by
    // the server's own source).
    struct ReplyFlight;
    // The memory file a repeated piece is sent from (defined by the server's own source).
    struct PieceFile;
    // A request whose connection waits for the loop (defined by the server's own source).
    struct Waiting;

private:
    friend struct HttpServerCallbacks;
    void shutDown();
    void reportProgress();
    // On a daemon thread: the connection is suspended until the loop has run step.
    void askLoop(Waiting *waiting);
    void answer(Waiting *waiting);
    void noteDaemonThread();

    Handler m_handler;
    FastHandler m_fastHandler;
    HttpServerLimits m_limits;
    MHD_Daemon *m_daemon = nullptr;
    QTimer *m_progressTimer = nullptr;
    mutable std::mutex m_mutex; // guards what follows, shared with the daemon threads
    std::vector<ReplyFlight *> m_flights;
    std::vector<Waiting *> m_waiting;
    std::unique_ptr<PieceFile> m_pieceFile;
    std::vector<clockid_t> m_threadClocks;
    std::atomic<int> m_activeRequests{0};
    quint16 m_port = 0;
    bool m_inLoopStep = false; // inside a step the loop runs for a waiting request
    bool m_closePending = false;
};

} // namespace norvalin
