#pragma once
// A private stand-in for the internet speed-test service: HTTPS (HTTP/1.1 over TLS, keep-alive)
// on the test's own event loop, answering the three requests the internet test makes:
//   GET  /__down?bytes=N   N body bytes (Content-Length), streamed from one small buffer
//   POST /__up             the body drained and counted, "cf-meta-upload-bytes: <count>"
//   GET  /cdn-cgi/trace    "key=value" lines with the peer's address and colo=TST
// Download and upload replies carry a "server-timing" cfl4 metric built from the socket's
// TCP_INFO. Switches make each path misbehave (refuse, stall, short or long bodies, endless
// bodies, leave out headers) and a log tells what the service saw, so a test can show that
// no request at all was made.
//
// The TLS files come from the build (testTlsFiles()): a server certificate for 127.0.0.1,
// ::1 and localhost signed by a test CA, and an unrelated CA for "does not verify" tests.
#include "support/fake_exchange.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <optional>
#include <vector>

namespace norvalin::test {

struct TestTlsFiles {
    QString ca;         // the CA that signed the server certificate
    QString otherCa;    // a CA that signed nothing here
    QString serverCert; // for 127.0.0.1, ::1 and localhost
    QString serverKey;
};
// The files the build made for this build directory.
const TestTlsFiles &testTlsFiles();

class FakeSpeedService : public QTcpServer, public FakeExchange {
public:
    enum class Path { Down, Up, Trace };

    enum class Stall {
        None,
        // The request is read (an upload body drained) and never answered.
        NoReply,
        // The reply's head and part of its body go out, then nothing more. For an upload:
        // the service stops reading the body after the first few hundred kilobytes.
        MidBody,
    };

    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        quint16 port = 0; // 0: a free port
        QString certPath; // empty: testTlsFiles()
        QString keyPath;
        QByteArray congestion; // TCP_CONGESTION of accepted sockets, e.g. "cubic"; empty: the system's
    };

    struct SeenRequest {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray query; // without the '?'
    };

    FakeSpeedService() : FakeSpeedService(Options{}) {}
    explicit FakeSpeedService(Options options);
    ~FakeSpeedService() override;

    // False when the port could not be bound or the TLS files could not be read; then
    // errorText() says why.
    bool ok() const { return isListening() && m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText.isEmpty() ? errorString() : m_errorText; }
    quint16 port() const { return serverPort(); }
    // "https://127.0.0.1:<port>" ("https://[::1]:<port>" on ::1; 127.0.0.1 when bound to any).
    QString baseUrl() const;

    // Switches; each holds until it is changed.
    // Answer the path with this status and a short text body (0: answer normally).
    void setRefuse(Path path, int status) { m_refuse[path] = status; }
    void setStall(Path path, Stall stall) { m_stall[path] = stall; }
    // A body that never ends (chunked): for Down and Trace.
    void setEndless(Path path, bool endless) { m_endless[path] = endless; }
    // Leave out "server-timing" on download and upload replies.
    void setServerTiming(bool on) { m_serverTiming = on; }
    // Replace the "server-timing" value (e.g. fixed figures); nothing: built from TCP_INFO.
    void setServerTimingValue(std::optional<QByteArray> value) { m_serverTimingValue = std::move(value); }
    // Download bodies carry N + delta bytes under a Content-Length of N. With fewer, the
    // connection closes after them; with more, the extra bytes follow the body.
    void setDownloadByteDelta(qint64 delta) { m_downloadDelta = delta; }
    // "cf-meta-upload-bytes": left out, reported as count × scale (rounded), or replaced by
    // a fixed value (which need not be a number).
    void setUploadBytesHeader(bool on) { m_uploadHeader = on; }
    void setUploadCountScale(double scale) { m_uploadScale = scale; }
    void setUploadCountValue(std::optional<QByteArray> value) { m_uploadValue = std::move(value); }
    // A trace padded with extra lines to at least this many bytes (0: the plain trace).
    void setTraceBytes(qint64 bytes) { m_traceBytes = bytes; }

    // What the service saw (and connections(), openConnections()).
    const std::vector<SeenRequest> &requestLog() const { return m_log; }
    int requests(Path path) const;
    qint64 uploadBytesReceived() const { return m_uploadBytes; }   // body bytes of all uploads
    qint64 downloadBytesSent() const { return m_downloadBytes; }   // body bytes handed to TLS

    static QByteArray pathText(Path path);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    bool requestArrived(FakeConnection *c, const FakeRequest &request) override;
    void startReply(FakeConnection *c) override;
    void pump(FakeConnection *c) override;
    qint64 takeBody(FakeConnection *c, QByteArrayView data) override;
    void bodyRead(FakeConnection *c, bool finished) override;
    QByteArray serverTiming(Connection *c) const;
    QByteArray traceBody(Connection *c) const;
    void send(Connection *c, int status, const std::vector<std::pair<QByteArray, QByteArray>> &headers,
              const QByteArray &body);

    QSslConfiguration m_tls;
    QString m_errorText;
    QByteArray m_congestion;

    QHash<Path, int> m_refuse;
    QHash<Path, Stall> m_stall;
    QHash<Path, bool> m_endless;
    bool m_serverTiming = true;
    std::optional<QByteArray> m_serverTimingValue;
    qint64 m_downloadDelta = 0;
    bool m_uploadHeader = true;
    double m_uploadScale = 1.0;
    std::optional<QByteArray> m_uploadValue;
    qint64 m_traceBytes = 0;

    std::vector<SeenRequest> m_log;
    qint64 m_uploadBytes = 0;
    qint64 m_downloadBytes = 0;
};

} // namespace norvalin::test
