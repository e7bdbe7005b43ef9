#include "platform/network_interfaces.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <QHash>
#include <bit>
#include <optional>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace norvalin {

namespace {

// Link types that carry Ethernet-style frames and resolve neighbours by ARP (Wi-Fi is
// ARPHRD_ETHER too). Tunnels, WireGuard, PPP and raw-IP modems have types of their own.
bool ethernetLikeType(unsigned short type)
{
    return type == ARPHRD_ETHER || type == ARPHRD_IEEE802 || type == ARPHRD_INFINIBAND;
}

int prefixLengthOfMask(const sockaddr *mask, int family)
{
    if (family == AF_INET6) {
        if (!mask) return 128;
        int bits = 0;
        for (const uint8_t byte : reinterpret_cast<const sockaddr_in6 *>(mask)->sin6_addr.s6_addr) bits += std::popcount(byte);
        return bits;
    }
    if (!mask || mask->sa_family != AF_INET) return 32;
    const uint32_t bits = ntohl(reinterpret_cast<const sockaddr_in *>(mask)->sin_addr.s_addr);
    return std::popcount(bits);
}

// The address text of an entry of the family asked for, or nothing: other families, and
// link-local addresses (169.254/16, fe80::/10), which every link has of its own.
std::optional<QString> entryAddress(const ifaddrs *entry, bool withIpv6)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 16) == 0xA9FE) return std::nullopt;
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return std::nullopt;
    } else if (withIpv6 && entry->ifa_addr->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr);
        if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) return std::nullopt;
        if (!inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return QString::fromLatin1(text);
}

// Bonds of VLANs of bridges stack a few levels at most; the limit also ends a loop.
constexpr int kMaxStackDepth = 4;

bool leadsToDevice(const QString &name, const QString &root, int depth)
{
    const SysfsInterface iface = readSysfsInterface(name, root);
    if (!iface.exists) return false;
    if (iface.physical) return true;
    if (depth >= kMaxStackDepth) return false;
    const QStringList lowers = QDir(root + u'/' + name)
                                   .entryList({QStringLiteral("lower_*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(lowers.begin(), lowers.end(), [&](const QString &entry) {
        return leadsToDevice(entry.mid(6), root, depth + 1); // without "lower_"
    });
}

} // namespace

bool isVirtualOnlyBridge(const QString &name, const QString &root)
{
    const SysfsInterface iface = readSysfsInterface(name, root);
    if (!iface.exists) return false;
    const QString dir = root + u'/' + name;
    if (iface.devType != QLatin1String("bridge") && !QFileInfo(dir + QStringLiteral("/bridge")).isDir()) return false;
    const QStringList ports = QDir(dir + QStringLiteral("/brif")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::none_of(ports.begin(), ports.end(), [&](const QString &port) { return leadsToDevice(port, root, 1); });
}

namespace {

QList<InterfaceAddresses> listInterfaces(bool withIpv6)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        throw Error::fromErrno(QStringLiteral("Failed to list the network interfaces"), errno);
    }
    // The link type of each interface, from its AF_PACKET entry.
    QHash<QString, unsigned short> linkTypes;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        linkTypes.insert(QString::fromLocal8Bit(entry->ifa_name),
                         reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr)->sll_hatype);
    }
    QList<InterfaceAddresses> result;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        const std::optional<QString> text = entryAddress(entry, withIpv6);
        if (!text) continue;

        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const InterfaceAddresses &i) { return i.name == name; });
        if (it == result.end()) {
            InterfaceAddresses iface;
            iface.name = name;
            iface.virtualBridge = isVirtualOnlyBridge(name);
            iface.broadcast = (flags & IFF_BROADCAST) != 0;
            iface.usesArp = (flags & IFF_NOARP) == 0;
            iface.pointToPoint = (flags & IFF_POINTOPOINT) != 0;
            // An interface without a packet entry has no link layer to speak of.
            iface.ethernetLike = linkTypes.contains(name) && ethernetLikeType(linkTypes.value(name));
            result.append(iface);
            it = std::prev(result.end());
        }
        it->addresses.append(*text);
        it->prefixLengths.insert(*text, prefixLengthOfMask(entry->ifa_netmask, entry->ifa_addr->sa_family));
    }
    freeifaddrs(list);
    return result;
}

} // namespace

QList<InterfaceAddresses> systemIpv4Interfaces() { return listInterfaces(false); }

QList<InterfaceAddresses> systemInterfaces() { return listInterfaces(true); }

} // namespace norvalin
