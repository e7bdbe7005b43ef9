#include "platform/neighbour_table.h"

#include "core/errors.h"
#include "platform/netlink_exchange.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <netlink/msg.h>
#include <netlink/netlink.h>

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

namespace norvalin {

namespace {

NeighbourState stateOf(quint16 nud)
{
    if (nud & NUD_PERMANENT) return NeighbourState::permanent;
    if (nud & NUD_REACHABLE) return NeighbourState::reachable;
    if (nud & NUD_STALE) return NeighbourState::stale;
    if (nud & NUD_DELAY) return NeighbourState::delay;
    if (nud & NUD_PROBE) return NeighbourState::probe;
    if (nud & NUD_FAILED) return NeighbourState::failed;
    if (nud & NUD_INCOMPLETE) return NeighbourState::incomplete;
    if (nud & NUD_NOARP) return NeighbourState::noArp;
    return NeighbourState::none;
}

QString hardwareText(const unsigned char *bytes, int length)
{
    QStringList parts;
    for (int i = 0; i < length; ++i) parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

NetlinkSocket openRouteSocket()
{
    NetlinkSocket sock(nl_socket_alloc());
    if (!sock) throw Error::generic(QStringLiteral("netlink socket: out of memory"));
    if (int rc = nl_connect(sock.get(), NETLINK_ROUTE); rc < 0) {
        throw Error::generic(QStringLiteral("netlink connect: %1").arg(QString::fromLocal8Bit(nl_geterror(rc))));
    }
    nl_socket_disable_auto_ack(sock.get());
    if (int rc = nl_socket_set_nonblocking(sock.get()); rc < 0) {
        throw Error::generic(QStringLiteral("netlink socket: %1").arg(QString::fromLocal8Bit(nl_geterror(rc))));
    }
    return sock;
}

} // namespace

QCoro::Task<QList<NeighbourEntry>> readIpv4Neighbours(std::chrono::milliseconds limit)
{
    NetlinkSocket sock = openRouteSocket();
    NetlinkMessage request(nlmsg_alloc_simple(RTM_GETNEIGH, NLM_F_REQUEST | NLM_F_DUMP));
    if (!request) throw Error::generic(QStringLiteral("netlink: out of memory"));
    ndmsg header{};
    header.ndm_family = AF_INET;
    if (nlmsg_append(request.get(), &header, sizeof(header), NLMSG_ALIGNTO) < 0) {
        throw Error::generic(QStringLiteral("netlink: out of memory"));
    }
    QList<NeighbourEntry> entries;
    auto onMessage = [&entries](nl_msg *msg) {
        nlmsghdr *h = nlmsg_hdr(msg);
        if (h->nlmsg_type != RTM_NEWNEIGH || nlmsg_datalen(h) < int(sizeof(ndmsg))) return;
        const auto *nd = static_cast<const ndmsg *>(nlmsg_data(h));
        if (nd->ndm_family != AF_INET) return;
        nlattr *attrs[NDA_MAX + 1] = {};
        if (nlmsg_parse(h, sizeof(ndmsg), attrs, NDA_MAX, nullptr) < 0) return;
        if (!attrs[NDA_DST] || nla_len(attrs[NDA_DST]) != 4) return;
        const auto *dst = static_cast<const unsigned char *>(nla_data(attrs[NDA_DST]));
        NeighbourEntry entry;
        entry.interfaceIndex = nd->ndm_ifindex;
        entry.ip = QStringLiteral("%1.%2.%3.%4").arg(dst[0]).arg(dst[1]).arg(dst[2]).arg(dst[3]);
        entry.state = stateOf(nd->ndm_state);
        if (attrs[NDA_LLADDR] && nla_len(attrs[NDA_LLADDR]) > 0) {
            entry.hardwareAddress = hardwareText(static_cast<const unsigned char *>(nla_data(attrs[NDA_LLADDR])),
                                                 nla_len(attrs[NDA_LLADDR]));
        }
        entries.append(entry);
    };
    // The callback only runs inside the exchange, while `entries` lives.
    co_await netlinkExchange(sock.get(), request.get(), onMessage, std::chrono::steady_clock::now() + limit);
    co_return entries;
}

std::optional<int> interfaceIndexOfAddress(const QString &ip)
{
    const QHostAddress wanted(ip);
    if (wanted.isNull()) return std::nullopt;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip() == wanted) return iface.index();
        }
    }
    return std::nullopt;
}

QCoro::Task<QList<NeighbourEntry>> neighboursBesideAddress(QString localIp)
{
    const std::optional<int> index = interfaceIndexOfAddress(localIp);
    if (!index) co_return QList<NeighbourEntry>{};
    QList<NeighbourEntry> all = co_await readIpv4Neighbours();
    QList<NeighbourEntry> mine;
    for (const NeighbourEntry &entry : all) {
        if (entry.interfaceIndex == *index) mine.append(entry);
    }
    co_return mine;
}

} // namespace norvalin
