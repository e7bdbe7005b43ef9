#pragma once
// libcurl's multi-socket interface driven by the Qt event loop: one QSocketNotifier per
// socket and direction that curl asks us to watch, one QTimer for curl's time-outs. One
// CurlMulti is one connection pool; destroying it closes every connection it holds.
#include <QObject>
#include <QTimer>
#include <curl/curl.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QSocketNotifier;

namespace norvalin {

// What the loop needs of one transfer: it gets told when curl has finished with it.
class CurlTransferBase {
public:
    virtual ~CurlTransferBase() = default;
    virtual CURL *easy() const = 0;
    // curl ended the transfer (result CURLE_OK or a failure). The handle is already
    // removed from the multi handle when this is called.
    virtual void curlDone(CURLcode result) = 0;
    // The pool is closing: the transfer is removed and must fail.
    virtual void poolClosed() = 0;
};

// Easy handles kept for reuse, so that curl's receive and send buffers are allocated
// once per connection's worth of requests rather than once per request. Shared between
// a pool and its transfers, since a transfer may end after its pool.
class EasyHandleCache {
public:
    ~EasyHandleCache();
    CURL *take();              // a fresh or reset handle
    void giveBack(CURL *easy); // after it has been taken off its multi handle
    void close();              // later returns are cleaned up instead of kept

private:
    std::vector<CURL *> m_free;
    bool m_closed = false;
};

class CurlMulti : public QObject {
public:
    CurlMulti();
    ~CurlMulti() override; // fails and removes every attached transfer, closes connections

    // Adds a configured easy handle. Returns false when curl refused it.
    bool attach(CurlTransferBase *transfer);
    // Takes a transfer off; a transfer in mid-flight has its connection closed by curl.
    void detach(CurlTransferBase *transfer);
    bool isAttached(const CurlTransferBase *transfer) const;
    const std::shared_ptr<EasyHandleCache> &handles() const { return m_handles; }
    // True while curl is running one of our callbacks (write/read/header), where the
    // multi handle must not be changed.
    bool insideCurl() const { return m_depth > 0; }

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int socketCallback(CURL *easy, curl_socket_t fd, int what, void *userp, void *socketp);
    static int timerCallback(CURLM *multi, long timeoutMs, void *userp);
    void watchSocket(curl_socket_t fd, int what);
    void forgetSocket(curl_socket_t fd);
    void drive(curl_socket_t fd, int events);
    void collectDone();

    CURLM *m_multi = nullptr;
    std::shared_ptr<EasyHandleCache> m_handles = std::make_shared<EasyHandleCache>();
    QTimer *m_timer = nullptr; // released with deleteLater: the pool may go from inside it
    std::unordered_map<curl_socket_t, Watch> m_watches;
    std::unordered_set<CurlTransferBase *> m_attached;
    int m_depth = 0;
    bool m_closing = false;
};

// curl_global_init, once per process, before the first handle.
void ensureCurlInitialised();

} // namespace norvalin
