#include "platform/curl_loop.h"

#include "core/logging.h"
#include "platform/wait_point.h"

#include <QSocketNotifier>
#include <mutex>
#include <vector>

namespace norvalin {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

constexpr size_t kKeptHandles = 8;

} // namespace

EasyHandleCache::~EasyHandleCache() { close(); }

CURL *EasyHandleCache::take()
{
    if (!m_free.empty()) {
        CURL *easy = m_free.back();
        m_free.pop_back();
        return easy;
    }
    return curl_easy_init();
}

void EasyHandleCache::giveBack(CURL *easy)
{
    if (m_closed || m_free.size() >= kKeptHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_reset(easy); // options back to defaults; buffers stay allocated
    m_free.push_back(easy);
}

void EasyHandleCache::close()
{
    m_closed = true;
    for (CURL *easy : m_free) {
        curl_easy_cleanup(easy);
    }
    m_free.clear();
}

namespace {

// Disables a notifier at once and deletes it once the loop is back at the top, since
// curl may drop a socket from inside that notifier's own signal.
void retire(QObject *object)
{
    if (auto *notifier = qobject_cast<QSocketNotifier *>(object)) {
        notifier->setEnabled(false);
    }
    QObject::disconnect(object, nullptr, nullptr, nullptr);
    object->setParent(nullptr); // not deleted with the pool, but on the next loop turn
    object->deleteLater();
}

void retire(QSocketNotifier *&notifier)
{
    if (notifier) {
        retire(static_cast<QObject *>(notifier));
        notifier = nullptr;
    }
}

} // namespace

CurlMulti::CurlMulti()
{
    ensureCurlInitialised();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    // One request per connection at a time: no pipelining, no HTTP/2 multiplexing.
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    m_closing = true;
    m_timer->stop();
    retire(m_timer);
    // Copy first: poolClosed() detaches, which edits the set.
    const std::vector<CurlTransferBase *> attached(m_attached.begin(), m_attached.end());
    for (CurlTransferBase *transfer : attached) {
        curl_multi_remove_handle(m_multi, transfer->easy());
        m_attached.erase(transfer);
        transfer->poolClosed();
    }
    m_handles->close();
    curl_multi_cleanup(m_multi); // closes the pooled connections
    for (auto &[fd, watch] : m_watches) {
        retire(watch.read);
        retire(watch.write);
    }
    m_watches.clear();
}

bool CurlMulti::attach(CurlTransferBase *transfer)
{
    Q_ASSERT(!m_closing);
    const CURLMcode rc = curl_multi_add_handle(m_multi, transfer->easy());
    if (rc != CURLM_OK) {
        qCWarning(lcPlatform) << "CurlMulti: add handle failed:" << curl_multi_strerror(rc);
        return false;
    }
    m_attached.insert(transfer);
    return true;
}

void CurlMulti::detach(CurlTransferBase *transfer)
{
    Q_ASSERT(!insideCurl());
    if (m_attached.erase(transfer) > 0) {
        curl_multi_remove_handle(m_multi, transfer->easy());
    }
}

bool CurlMulti::isAttached(const CurlTransferBase *transfer) const
{
    return m_attached.count(const_cast<CurlTransferBase *>(transfer)) > 0;
}

int CurlMulti::socketCallback(CURL *, curl_socket_t fd, int what, void *userp, void *)
{
    auto *self = static_cast<CurlMulti *>(userp);
    if (self->m_closing) {
        return 0;
    }
    if (what == CURL_POLL_REMOVE) {
        self->forgetSocket(fd);
    } else {
        self->watchSocket(fd, what);
    }
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *userp)
{
    auto *self = static_cast<CurlMulti *>(userp);
    if (self->m_closing) {
        return 0;
    }
    if (timeoutMs < 0) {
        self->m_timer->stop();
    } else {
        // Also 0: curl wants a call soon, but never from inside this callback.
        self->m_timer->start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    }
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t fd, int what)
{
    Watch &watch = m_watches[fd];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !watch.read) {
        watch.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(watch.read, &QSocketNotifier::activated, this,
                [this, fd] { drive(fd, CURL_CSELECT_IN); });
    }
    if (wantWrite && !watch.write) {
        watch.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this,
                [this, fd] { drive(fd, CURL_CSELECT_OUT); });
    }
    if (watch.read) {
        watch.read->setEnabled(wantRead);
    }
    if (watch.write) {
        watch.write->setEnabled(wantWrite);
    }
}

void CurlMulti::forgetSocket(curl_socket_t fd)
{
    auto it = m_watches.find(fd);
    if (it == m_watches.end()) {
        return;
    }
    retire(it->second.read);
    retire(it->second.write);
    m_watches.erase(it);
}

void CurlMulti::drive(curl_socket_t fd, int events)
{
    // Waiters woken by this round resume when it is over, straight from here. One of them
    // may close this pool: nothing below touches `this` after the batch ends.
    WaitPoint::Batch batch;
    int running = 0;
    ++m_depth;
    const CURLMcode rc = curl_multi_socket_action(m_multi, fd, events, &running);
    --m_depth;
    if (rc != CURLM_OK) {
        qCWarning(lcPlatform) << "CurlMulti: socket action failed:" << curl_multi_strerror(rc);
    }
    collectDone();
}

void CurlMulti::collectDone()
{
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        CURL *easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        CurlTransferBase *transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char **>(&transfer));
        if (!transfer || !m_attached.count(transfer)) {
            continue;
        }
        // Removing a finished handle hands its connection back to the pool.
        curl_multi_remove_handle(m_multi, easy);
        m_attached.erase(transfer);
        transfer->curlDone(result);
    }
}

} // namespace norvalin
