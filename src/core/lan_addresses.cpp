#include "core/lan_addresses.h"

#include <QSet>
#include <algorithm>

namespace norvalin {

namespace {

// Cellular data links, tunnels and VPNs, and the virtual adapters of machines and
// containers.
constexpr const char *kExcludedNameParts[] = {
    "pdp_ip", "rmnet", "ccmni", "utun", "ipsec", "ppp", "tun", "tap", "vethernet", "veth",
    "docker", "vmnet", "virbr", "vboxnet", "virtualbox", "hyper-v", "vmware", "zerotier",
    "tailscale", "wg",
    // Bridges that container and machine managers make for their guests.
    "lxcbr", "lxdbr", "incusbr", "podman", "flannel",
};

// Names that only these managers give, recognised by how they begin: the bridges of
// user-defined container networks ("br-" and a network id), container network plugins,
// and overlay networks ("zt" and a network id).
constexpr const char *kExcludedNamePrefixes[] = {"br-", "cni", "zt"};

bool isHexNumber(const QString &part)
{
    if (part.isEmpty()) return false;
    return std::all_of(part.begin(), part.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QStringView withoutLeadingZeros(QStringView digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0') ++i;
    return digits.mid(i);
}

// The uncompressed form of ::1: eight hex numbers, the first seven zero, the last one
// (leading zeros allowed).
bool isUncompressedLoopbackV6(const QString &host)
{
    if (!host.contains(u':')) return false;
    const QStringList parts = host.split(u':');
    if (parts.size() != 8) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!isHexNumber(parts[i])) return false;
        const QStringView value = withoutLeadingZeros(parts[i]);
        const bool expected = i == 7 ? value == QLatin1String("1") : value.isEmpty();
        if (!expected) return false;
    }
    return true;
}

} // namespace

IpAddress IpAddress::v4(const std::array<int, 4> &octets)
{
    IpAddress address;
    for (size_t i = 0; i < 4; ++i) address.bytes[i] = quint8(octets[i]);
    return address;
}

std::array<int, 4> IpAddress::octets() const { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

QString IpAddress::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

std::optional<IpAddress> parseIpAddress(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) return std::nullopt;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        if (part.isEmpty()) return std::nullopt;
        if (!std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return std::nullopt;
        }
        // More than three digits after the leading zeros never fit.
        const QStringView digits = withoutLeadingZeros(part);
        if (digits.size() > 3) return std::nullopt;
        const int value = digits.isEmpty() ? 0 : digits.toInt();
        if (value > 255) return std::nullopt;
        octets[static_cast<size_t>(i)] = value;
    }
    return IpAddress::v4(octets);
}

std::optional<std::array<int, 4>> v4Octets(const QString &address)
{
    const std::optional<IpAddress> parsed = parseIpAddress(address);
    if (!parsed || parsed->family != IpAddress::Family::v4) return std::nullopt;
    return parsed->octets();
}

bool isIpv4Literal(const QString &text) { return v4Octets(text).has_value(); }

bool isPrivateV4(const QString &address)
{
    const auto o = v4Octets(address);
    if (!o) return false;
    const int a = (*o)[0];
    const int b = (*o)[1];
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

int rangeRank(const QString &address)
{
    if (address.startsWith(QLatin1String("192"))) return 0;
    if (address.startsWith(QLatin1String("172"))) return 1;
    return 2;
}

bool isExcludedInterfaceName(const QString &name)
{
    const QString lower = name.toLower();
    return std::any_of(std::begin(kExcludedNameParts), std::end(kExcludedNameParts),
                       [&](const char *part) { return lower.contains(QLatin1String(part)); })
        || std::any_of(std::begin(kExcludedNamePrefixes), std::end(kExcludedNamePrefixes),
                       [&](const char *prefix) { return lower.startsWith(QLatin1String(prefix)); });
}

bool isLanLink(const InterfaceAddresses &iface)
{
    return iface.broadcast && iface.usesArp && !iface.pointToPoint && iface.ethernetLike;
}

bool isExcludedInterface(const InterfaceAddresses &iface)
{
    return iface.virtualBridge || !isLanLink(iface) || isExcludedInterfaceName(iface.name);
}

namespace {

bool isLanAddressOf(const InterfaceAddresses &iface, const QString &address)
{
    const int prefix = iface.prefixLengthOf(address);
    return isPrivateV4(address) && prefix >= 0 && prefix <= kLongestLanPrefix;
}

} // namespace

QStringList lanIpv4Candidates(const QList<InterfaceAddresses> &interfaces)
{
    QStringList result;
    QSet<QString> seen;
    for (const InterfaceAddresses &iface : interfaces) {
        if (isExcludedInterface(iface)) continue;
        for (const QString &address : iface.addresses) {
            if (isLanAddressOf(iface, address) && !seen.contains(address)) {
                seen.insert(address);
                result.append(address);
            }
        }
    }
    // Plain text order within a rank, on purpose: 192.168.1.10 sorts before 192.168.1.9.
    std::stable_sort(result.begin(), result.end(), [](const QString &l, const QString &r) {
        const int lr = rangeRank(l);
        const int rr = rangeRank(r);
        if (lr != rr) return lr < rr;
        return QString::compare(l, r, Qt::CaseSensitive) < 0;
    });
    return result;
}

std::optional<InterfaceAddresses> lanInterfaceCarrying(const QList<InterfaceAddresses> &interfaces,
                                                       const QString &address)
{
    for (const InterfaceAddresses &iface : interfaces) {
        if (!isExcludedInterface(iface) && iface.addresses.contains(address) && isLanAddressOf(iface, address)) {
            return iface;
        }
    }
    return std::nullopt;
}

std::optional<QString> interfaceCarrying(const QList<InterfaceAddresses> &interfaces, const QString &address)
{
    const std::optional<InterfaceAddresses> iface = lanInterfaceCarrying(interfaces, address);
    if (!iface) return std::nullopt;
    return iface->name;
}

bool sameIpv4Network(const QString &a, const QString &b, int prefixLength)
{
    const auto oa = v4Octets(a);
    const auto ob = v4Octets(b);
    if (!oa || !ob || prefixLength < 0 || prefixLength > 32) return false;
    auto value = [](const std::array<int, 4> &o) {
        return (quint32(o[0]) << 24) | (quint32(o[1]) << 16) | (quint32(o[2]) << 8) | quint32(o[3]);
    };
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return (value(*oa) & mask) == (value(*ob) & mask);
}

QString canonicalHost(const QString &host)
{
    QString text = host.trimmed().toLower();
    if (text.size() > 1 && text.startsWith(u'[') && text.endsWith(u']')) {
        text = text.mid(1, text.size() - 2);
    }
    static const QString mappedPrefix = QStringLiteral("::ffff:");
    if (text.startsWith(mappedPrefix)) {
        const QString rest = text.mid(mappedPrefix.size());
        if (v4Octets(rest)) return rest;
    }
    return text;
}

bool isLoopbackHost(const QString &host)
{
    const QString h = canonicalHost(host);
    if (h.isEmpty()) return false;
    if (h == QLatin1String("localhost") || h == QLatin1String("::1")) return true;
    if (const auto o = v4Octets(h)) return (*o)[0] == 127;
    return isUncompressedLoopbackV6(h);
}

bool isSameHostPeer(const std::optional<QString> &host, const QStringList &ownAddresses)
{
    if (!host) return false;
    const QString h = canonicalHost(*host);
    if (h.isEmpty()) return false;
    if (isLoopbackHost(h)) return true;
    return std::any_of(ownAddresses.begin(), ownAddresses.end(),
                       [&](const QString &own) { return canonicalHost(own) == h; });
}

std::optional<QString> networkIdentityForIpv4(const std::optional<QString> &address)
{
    if (!address || !isPrivateV4(*address)) return std::nullopt;
    const QStringList parts = address->split(u'.');
    return parts.mid(0, 3).join(u'.') + QStringLiteral(".0/24");
}

} // namespace norvalin
