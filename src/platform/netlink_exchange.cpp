#include "platform/netlink_exchange.h"

#include "core/errors.h"

#include <QSocketNotifier>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>
#include <qcoro/qcorosignal.h>

#include <cstring>

namespace norvalin {

namespace {

// Passes on QSocketNotifier::activated as a plain signal that a coroutine can wait for.
class ReadableRelay : public QObject {
    Q_OBJECT
public:
    explicit ReadableRelay(QSocketNotifier *notifier)
    {
        connect(notifier, &QSocketNotifier::activated, this, &ReadableRelay::readable);
    }
Q_SIGNALS:
    void readable();
};

struct Exchange {
    std::function<void(nl_msg *)> onMessage;
    bool done = false;
    int error = 0; // negative errno from the kernel
};

int onValid(nl_msg *msg, void *arg)
{
    auto *x = static_cast<Exchange *>(arg);
    if (x->onMessage) x->onMessage(msg);
    return NL_OK;
}

int onFinished(nl_msg *, void *arg)
{
    static_cast<Exchange *>(arg)->done = true;
    return NL_STOP;
}

int onError(sockaddr_nl *, nlmsgerr *err, void *arg)
{
    auto *x = static_cast<Exchange *>(arg);
    x->error = err->error;
    x->done = true;
    return NL_STOP;
}

Error netlinkError(const QString &what, int nlError)
{
    return Error::generic(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(nl_geterror(nlError))));
}

struct CallbackDeleter {
    void operator()(nl_cb *cb) const { nl_cb_put(cb); }
};

} // namespace

void NetlinkSocketDeleter::operator()(nl_sock *sock) const
{
    nl_socket_free(sock);
}

void NetlinkMessageDeleter::operator()(nl_msg *msg) const
{
    nlmsg_free(msg);
}

NetlinkSocket openGenericNetlinkSocket()
{
    NetlinkSocket sock(nl_socket_alloc());
    if (!sock) throw Error::generic(QStringLiteral("netlink socket: out of memory"));
    if (int rc = genl_connect(sock.get()); rc < 0) throw netlinkError(QStringLiteral("netlink connect"), rc);
    // Requests ask for their acknowledgement themselves (NLM_F_ACK on plain requests, none
    // on dumps), so no stray acknowledgement is left behind for the next exchange.
    nl_socket_disable_auto_ack(sock.get());
    if (int rc = nl_socket_set_nonblocking(sock.get()); rc < 0) {
        throw netlinkError(QStringLiteral("netlink socket"), rc);
    }
    return sock;
}

QCoro::Task<void> netlinkExchange(nl_sock *sock, nl_msg *request, std::function<void(nl_msg *)> onMessage,
                                  std::chrono::steady_clock::time_point deadline)
{
    Exchange x{std::move(onMessage)};
    std::unique_ptr<nl_cb, CallbackDeleter> cb(nl_cb_alloc(NL_CB_DEFAULT));
    if (!cb) throw Error::generic(QStringLiteral("netlink: out of memory"));
    nl_cb_set(cb.get(), NL_CB_VALID, NL_CB_CUSTOM, onValid, &x);
    nl_cb_set(cb.get(), NL_CB_FINISH, NL_CB_CUSTOM, onFinished, &x);
    nl_cb_set(cb.get(), NL_CB_ACK, NL_CB_CUSTOM, onFinished, &x);
    nl_cb_err(cb.get(), NL_CB_CUSTOM, onError, &x);

    if (int rc = nl_send_auto(sock, request); rc < 0) throw netlinkError(QStringLiteral("netlink send"), rc);

    QSocketNotifier notifier(nl_socket_get_fd(sock), QSocketNotifier::Read);
    ReadableRelay relay(&notifier);
    while (!x.done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw Error::timeout(QStringLiteral("netlink request timed out"));
        const auto woke = co_await qCoro(&relay, &ReadableRelay::readable, left);
        if (!woke) throw Error::timeout(QStringLiteral("netlink request timed out"));
        const int rc = nl_recvmsgs(sock, cb.get());
        if (rc < 0 && rc != -NLE_AGAIN && !x.done) throw netlinkError(QStringLiteral("netlink receive"), rc);
    }
    if (x.error < 0) {
        throw Error::generic(QStringLiteral("netlink request refused: %1").arg(QString::fromLocal8Bit(std::strerror(-x.error))));
    }
}

} // namespace norvalin

#include "netlink_exchange.moc"
