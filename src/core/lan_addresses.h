#pragma once
// The device's own place on the local network, as pure functions over address texts:
// the one reading of an address text (IpAddress), which IPv4 addresses are usable LAN
// addresses (best first), whether a host is this machine, and the /24 identity of a network.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace norvalin {

// One interface as the system lists it: its name and its IPv4 address texts.
struct InterfaceAddresses {
    QString name;
    QStringList addresses;
    // A bridge with no physical port (only virtual ones, or none): the private network of
    // containers or virtual machines on this device, which no other device reaches.
    bool virtualBridge = false;
    // What the kernel says of the link: it can broadcast, resolves neighbours with ARP, is
    // not a point-to-point link, and carries Ethernet-style frames (Ethernet, Wi-Fi,
    // InfiniBand). Tunnels, VPNs and modems fail one of these whatever they are named.
    bool broadcast = true;
    bool usesArp = true;
    bool pointToPoint = false;
    bool ethernetLike = true;
    // Prefix length of each address; an address missing here counts as a /24.
    QHash<QString, int> prefixLengths{};

    int prefixLengthOf(const QString &address) const { return prefixLengths.value(address, 24); }
};

// The longest prefix a LAN address may have: a /30 still leaves two hosts to talk to.
constexpr int kLongestLanPrefix = 30;

// True when the interface's link can be a LAN others stand on (see the flags above).
bool isLanLink(const InterfaceAddresses &iface);

// An IP address as its numbers. Only IPv4 is read today; IPv6 becomes a second family with
// all sixteen bytes in use, so whatever keeps an IpAddress needs no type of its own for it.
struct IpAddress {
    enum class Family { v4 };

    Family family = Family::v4;
    std::array<quint8, 16> bytes{}; // in network order; an IPv4 address fills the first four

    static IpAddress v4(const std::array<int, 4> &octets);
    // The four numbers of an IPv4 address.
    std::array<int, 4> octets() const;
    // The canonical text: "a.b.c.d" without leading zeros.
    QString toString() const;

    // Family first, then the bytes: IPv4 addresses sort numerically.
    auto operator<=>(const IpAddress &) const = default;
};

// The one rule every address text is read by: a dotted IPv4 quad "a.b.c.d" of four decimal
// numbers, each ASCII digits only, 0 to 255, leading zeros allowed and read as decimal
// ("010" is 10, never octal). No spaces, signs, hex or shortened forms. Nothing otherwise.
std::optional<IpAddress> parseIpAddress(const QString &text);

// The four numbers of a dotted IPv4 text (parseIpAddress), or nothing.
std::optional<std::array<int, 4>> v4Octets(const QString &address);
bool isIpv4Literal(const QString &text);

// 10/8, 172.16/12 and 192.168/16; nothing else.
bool isPrivateV4(const QString &address);

// 0 for 192.x, 1 for 172.x, 2 for anything else.
int rangeRank(const QString &address);

// True when an interface of this name never offers a LAN address (cellular data links,
// tunnels, VPNs, virtual adapters and bridges of machines and containers, overlay networks).
bool isExcludedInterfaceName(const QString &name);

// True when the interface never offers a LAN address: an excluded name, a virtual bridge or
// a link that is no LAN (isLanLink).
bool isExcludedInterface(const InterfaceAddresses &iface);

// The private IPv4 addresses of the kept interfaces with a prefix of at most /30, each once,
// best first.
QStringList lanIpv4Candidates(const QList<InterfaceAddresses> &interfaces);

// The name of the first kept interface that carries this address as a LAN address, if any.
std::optional<QString> interfaceCarrying(const QList<InterfaceAddresses> &interfaces, const QString &address);

// Trimmed, lower case, without the brackets of an IPv6 literal, and with an IPv4 address
// mapped into IPv6 (::ffff:a.b.c.d) reduced to the IPv4 address.
QString canonicalHost(const QString &host);

bool isLoopbackHost(const QString &host);

// True when the host is a loopback address or one of this machine's own addresses.
bool isSameHostPeer(const std::optional<QString> &host, const QStringList &ownAddresses);

// The kept interface that carries this address as a LAN address, if any.
std::optional<InterfaceAddresses> lanInterfaceCarrying(const QList<InterfaceAddresses> &interfaces,
                                                       const QString &address);

// True when both dotted IPv4 texts lie in one network of that prefix length (0..32).
bool sameIpv4Network(const QString &a, const QString &b, int prefixLength);

// "{a}.{b}.{c}.0/24" for a private IPv4 address; nothing otherwise.
std::optional<QString> networkIdentityForIpv4(const std::optional<QString> &address);

} // namespace norvalin
