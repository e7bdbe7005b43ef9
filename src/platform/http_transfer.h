#pragma once
// One HTTP request on a curl easy handle: its options, the callbacks that collect the
// status, headers and body, and the state the client's awaitables wait on. Internal to
// the HTTP client.
#include "platform/curl_loop.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <curl/curl.h>
#include <memory>
#include <optional>

namespace norvalin {

class HttpTransfer final : public CurlTransferBase, public std::enable_shared_from_this<HttpTransfer> {
public:
    explicit HttpTransfer(HttpRequest request);
    ~HttpTransfer() override;

    // Configures the easy handle and adds it to the pool; a failure finishes the
    // transfer with that error.
    void start(CurlMulti *pool);
    // Ends the transfer now with this failure (closing its connection if in flight).
    void fail(const Error &error);
    // Ends the transfer now without a failure; the rest of the body is dropped.
    void abandon();

    bool headersDone() const { return m_headersDone; }
    bool finished() const { return m_finished; }
    std::chrono::steady_clock::time_point finishedAt() const { return m_finishedAt; }
    int status() const { return m_status; }
    const HttpHeaderList &headers() const { return m_headers; }
    const std::optional<Error> &error() const { return m_error; }

    // Body data or a count not yet taken by a reader.
    bool hasPiece() const { return m_pendingCount > 0 || !m_buffer.isEmpty(); }
    BodyPiece takePiece();
    // From now on the body is collected whole (up to maxBodyBytes) instead of paced.
    void collectAll() { m_collectAll = true; resumeIfPaused(); }
    QByteArray takeAll() { return std::exchange(m_buffer, {}); }
    qint64 limitOfBody() const { return m_request.maxBodyBytes; }

    WaitPoint &waitPoint() { return m_wait; }

    CURL *easy() const override { return m_easy; }
    void curlDone(CURLcode result) override;
    void poolClosed() override;

private:
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);
    static int onSocket(void *self, curl_socket_t fd, curlsocktype purpose);
    void configure();
    void finish(std::optional<Error> error);
    void resumeIfPaused();
    void onAbort();

    HttpRequest m_request;
    CURL *m_easy = nullptr;
    curl_slist *m_headerList = nullptr;
    CurlMulti *m_pool = nullptr; // set while attached
    std::shared_ptr<EasyHandleCache> m_handles;
    char m_errorText[CURL_ERROR_SIZE] = {};

    int m_status = 0;
    HttpHeaderList m_headers;
    qint64 m_headerBytes = 0;
    bool m_headersDone = false;
    bool m_finished = false;
    std::chrono::steady_clock::time_point m_finishedAt;
    std::optional<Error> m_error;
    std::optional<Error> m_localError; // our own reason for failing a callback

    qint64 m_pendingCount = 0; // counted-only body bytes not yet taken
    QByteArray m_buffer;       // kept body bytes not yet taken
    bool m_collectAll = false;
    bool m_paused = false;

    QByteArrayView m_current; // the upload piece being copied out
    bool m_sourceEnded = false;

    WaitPoint m_wait;
};

} // namespace norvalin
