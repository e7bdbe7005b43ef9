#pragma once
// The device's own place on the local network, as pure functions over address texts:
// which IPv4 addresses are usable LAN addresses (best first), whether a host is this
// machine, and the /24 identity of a network.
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
};

// The four numbers of a dotted IPv4 text ("a.b.c.d", each 0..255, digits only), or nothing.
std::optional<std::array<int, 4>> v4Octets(const QString &address);

// 10/8, 172.16/12 and 192.168/16; nothing else.
bool isPrivateV4(const QString &address);

// 0 for 192.x, 1 for 172.x, 2 for anything else.
int rangeRank(const QString &address);

// True when an interface of this name never offers a LAN address (cellular data links,
// tunnels, VPNs, virtual adapters and bridges of machines and containers, overlay networks).
bool isExcludedInterfaceName(const QString &name);

// True when the interface never offers a LAN address: an excluded name or a virtual bridge.
bool isExcludedInterface(const InterfaceAddresses &iface);

// The private IPv4 addresses of the kept interfaces, each once, best first.
QStringList lanIpv4Candidates(const QList<InterfaceAddresses> &interfaces);

// The name of the first kept interface that carries this address, if any.
std::optional<QString> interfaceCarrying(const QList<InterfaceAddresses> &interfaces, const QString &address);

// Trimmed, lower case, without the brackets of an IPv6 literal, and with an IPv4 address
// mapped into IPv6 (::ffff:a.b.c.d) reduced to the IPv4 address.
QString canonicalHost(const QString &host);

bool isLoopbackHost(const QString &host);

// True when the host is a loopback address or one of this machine's own addresses.
bool isSameHostPeer(const std::optional<QString> &host, const QStringList &ownAddresses);

// "{a}.{b}.{c}.0/24" for a private IPv4 address; nothing otherwise.
std::optional<QString> networkIdentityForIpv4(const std::optional<QString> &address);

} // namespace norvalin
