#include "platform/tcp_connect.h"

#include "core/errors.h"
#include "platform/host_lookup.h"

#include <QSocketNotifier>
#include <qcoro/qcorosignal.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;

struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Passes on QSocketNotifier::activated (a private signal) as a plain one to wait for.
class WritableRelay : public QObject {
    Q_OBJECT
public:
    explicit WritableRelay(QSocketNotifier *notifier)
    {
        connect(notifier, &QSocketNotifier::activated, this, &WritableRelay::writable);
    }
Q_SIGNALS:
    void writable();
};

Error connectError(int err) { return Error::fromErrno(QStringLiteral("Connection failed"), err); }

} // namespace

bool socketAddress(const QHostAddress &address, quint16 port, sockaddr_storage &out, socklen_t &length)
{
    out = {};
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok) {
        auto *in = reinterpret_cast<sockaddr_in *>(&out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(v4);
        length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        // The zone of a link-local address: an interface name ("eth0") or its index.
        const QString zone = address.scopeId();
        bool numeric = false;
        const uint index = zone.toUInt(&numeric);
        in6->sin6_scope_id = numeric ? index : (zone.isEmpty() ? 0 : if_nametoindex(zone.toLocal8Bit().constData()));
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

QCoro::Task<void> tcpConnectOnce(QHostAddress address, quint16 port, std::chrono::milliseconds limit)
{
    sockaddr_storage target{};
    socklen_t length = 0;
    if (!socketAddress(address, port, target, length)) {
        throw Error::generic(QStringLiteral("not an IP address: '%1'").arg(address.toString()));
    }
    FdCloser sock{::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (sock.fd < 0) {
        throw Error::fromErrno(QStringLiteral("Socket could not be opened"), errno);
    }
    if (::connect(sock.fd, reinterpret_cast<const sockaddr *>(&target), length) == 0) {
        co_return;
    }
    if (errno != EINPROGRESS) {
        throw connectError(errno);
    }
    QSocketNotifier notifier(sock.fd, QSocketNotifier::Write);
    WritableRelay relay(&notifier);
    const auto woke = co_await qCoro(&relay, &WritableRelay::writable, limit);
    notifier.setEnabled(false);
    if (!woke) {
        throw Error::timeout(QStringLiteral("connection timed out"));
    }
    int err = 0;
    socklen_t errLength = sizeof(err);
    if (::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &errLength) != 0) {
        err = errno;
    }
    if (err != 0) {
        throw connectError(err);
    }
}

QCoro::Task<void> tcpConnectHost(QString host, quint16 port, std::chrono::milliseconds limit)
{
    QString literal = host.trimmed();
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']'))) {
        literal = literal.mid(1, literal.size() - 2);
    }
    const QHostAddress address(literal);
    if (!address.isNull()) {
        co_await tcpConnectOnce(address, port, limit);
        co_return;
    }
    const auto started = Clock::now();
    const QList<QHostAddress> addresses = co_await lookupHostAddresses(literal, limit);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    const auto left = std::max(limit - spent, std::chrono::milliseconds(1));
    co_await tcpConnectOnce(addresses.first(), port, left);
}

ProbeOutcome classifyProbeError(const Error &error)
{
    // By the system's error code alone: its message is in the user's language.
    switch (error.osErrorCode().value_or(0)) {
    case EACCES:
    case EPERM:
        return ProbeOutcome::permissionDenied;
    case ECONNREFUSED:
        return ProbeOutcome::refused;
    default:
        return ProbeOutcome::unreachable;
    }
}

ProbeOutcome classifyProbeError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return classifyProbeError(e);
    } catch (...) {
        return classifyProbeError(Error::generic(describeException(std::current_exception())));
    }
}

} // namespace norvalin

#include "tcp_connect.moc"
