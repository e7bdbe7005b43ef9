#include "core/lan_addresses.h"

#include <gtest/gtest.h>

using namespace norvalin;

namespace {
QString q(const char *text) { return QString::fromUtf8(text); }
} // namespace

TEST(LanAddresses, DottedIpv4Validity)
{
    struct Case {
        const char *text;
        bool valid;
        bool isPrivate;
    };
    const Case cases[] = {
        {"192.168.1.20", true, true},   {"10.0.0.7", true, true},       {"172.16.0.1", true, true},
        {"172.31.255.255", true, true}, {"172.15.0.1", true, false},    {"172.32.0.1", true, false},
        {"127.0.0.1", true, false},     {"169.254.1.1", true, false},   {"100.64.0.1", true, false},
        {"192.169.0.1", true, false},   {"0.0.0.0", true, false},       {"010.0.0.1", true, true},
        {"192.168.1", false, false},    {"192.168.1.256", false, false}, {"192.168..1", false, false},
        {"a.b.c.d", false, false},      {"1.2.3.4.5", false, false},    {"", false, false},
        {" 10.0.0.1", false, false},    {"10.0.0.-1", false, false},    {"10.0.0.+1", false, false},
        {"10.0.0.0x1", false, false},   {"10.0.0.99999999999", false, false}, {"10.0.0.0000255", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(v4Octets(q(c.text)).has_value(), c.valid) << c.text;
        EXPECT_EQ(isPrivateV4(q(c.text)), c.isPrivate) << c.text;
    }
    EXPECT_EQ(v4Octets(q("10.1.2.3")), (std::array<int, 4>{10, 1, 2, 3}));
}

// The three readers this one replaced parted on long runs of leading zeros (the scanner's
// and discovery's took at most three characters an octet); now every one reads the value,
// in decimal, as a port's leading zeros are read.
TEST(LanAddresses, OneReadingOfAnAddressText)
{
    const struct {
        const char *text;
        const char *canonical; // null: not an address
    } cases[] = {
        {"10.0.0.0000255", "10.0.0.255"}, {"010.001.002.003", "10.1.2.3"}, {"0.0.0.0", "0.0.0.0"},
        {"192.168.0001.7", "192.168.1.7"}, {"10.0.0.0256", nullptr}, {"10.0.0.1000", nullptr},
        {"\u0661.2.3.4", nullptr}, {"10.0.0.1 ", nullptr}, {"fe80::1", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<IpAddress> parsed = parseIpAddress(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.canonical != nullptr) << c.text;
        EXPECT_EQ(isIpv4Literal(QString::fromUtf8(c.text)), c.canonical != nullptr) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->toString(), QString::fromUtf8(c.canonical)) << c.text;
        }
    }
    // Addresses order by their numbers, not their texts.
    EXPECT_LT(*parseIpAddress(q("10.0.0.9")), *parseIpAddress(q("10.0.0.10")));
    EXPECT_EQ(*parseIpAddress(q("10.0.0.010")), *parseIpAddress(q("10.0.0.10")));
}

TEST(LanAddresses, CandidatesSkipVirtualAdaptersDeduplicateAndSortAsText)
{
    struct Case {
        const char *what;
        QList<InterfaceAddresses> interfaces;
        QStringList expected;
    };
    const Case cases[] = {
        {"virtual adapter skipped, duplicate once",
         {{q("Ethernet"), {q("192.168.1.20")}},
          {q("vEthernet (WSL)"), {q("172.20.0.1")}},
          {q("Wi-Fi"), {q("10.0.0.7"), q("192.168.1.20")}}},
         {q("192.168.1.20"), q("10.0.0.7")}},
        {"text order within a rank",
         {{q("eth0"), {q("192.168.1.9"), q("192.168.1.10"), q("10.0.0.50"), q("10.0.0.5")}}},
         {q("192.168.1.10"), q("192.168.1.9"), q("10.0.0.5"), q("10.0.0.50")}},
        {"ranks: 192, then 172, then 10",
         {{q("eth0"), {q("10.1.1.1"), q("172.16.4.4"), q("192.168.0.2")}}},
         {q("192.168.0.2"), q("172.16.4.4"), q("10.1.1.1")}},
        {"only private IPv4 addresses",
         {{q("eth0"), {q("203.0.113.5"), q("fe80::1"), q("100.64.0.1"), q("not an address")}}},
         {}},
        {"every excluded name, in any case",
         {{q("DOCKER0"), {q("172.17.0.1")}}, {q("tailscale0"), {q("100.100.1.1"), q("10.9.0.1")}},
          {q("wg0"), {q("10.8.0.1")}}, {q("tun0"), {q("10.7.0.1")}}, {q("virbr0"), {q("192.168.122.1")}},
          {q("veth12ab"), {q("172.18.0.1")}}, {q("rmnet_data0"), {q("10.6.0.1")}},
          {q("VMware Network Adapter"), {q("192.168.50.1")}}, {q("lan0"), {q("192.168.77.5")}}},
         {q("192.168.77.5")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lanIpv4Candidates(c.interfaces), c.expected) << c.what;
    }
}

TEST(LanAddresses, ContainerBridgesAndOverlaysAreNeverCandidates)
{
    struct Case {
        const char *name;
        bool excluded;
    };
    const Case cases[] = {
        // Bridges and plugins of container and machine managers, overlay networks.
        {"br-1234abcd5678", true}, {"BR-0f9e8d7c6b5a", true}, {"lxcbr0", true},  {"lxdbr0", true},
        {"incusbr0", true},        {"podman0", true},         {"podman1", true}, {"cni0", true},
        {"flannel.1", true},       {"ztc3q6qjqd", true},      {"zt0", true},     {"docker0", true},
        {"virbr0", true},
        // What a home server or a laptop names its own links, a bridge over a real port included.
        {"br0", false},            {"bridge0", false},        {"brlan", false},  {"eth0", false},
        {"enp3s0", false},         {"eno1", false},           {"wlp2s0", false}, {"wlan0", false},
        {"bond0", false},          {"eth0.10", false},        {"lan0", false},   {"enx00e04c680001", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isExcludedInterfaceName(q(c.name)), c.excluded) << c.name;
    }

    // A bridge whose ports are all virtual is left out whatever its name.
    const QList<InterfaceAddresses> interfaces = {
        {q("br0"), {q("192.168.122.1")}, true},
        {q("br1"), {q("192.168.1.4")}, false},
        {q("lan0"), {q("10.0.0.9")}},
    };
    EXPECT_EQ(lanIpv4Candidates(interfaces), (QStringList{q("192.168.1.4"), q("10.0.0.9")}));
    EXPECT_FALSE(interfaceCarrying(interfaces, q("192.168.122.1")).has_value());
}

TEST(LanAddresses, InterfaceCarryingTheBestAddress)
{
    const QList<InterfaceAddresses> interfaces = {
        {q("docker0"), {q("192.168.1.20")}},
        {q("wlan0"), {q("10.0.0.7"), q("192.168.1.20")}},
        {q("eth0"), {q("192.168.1.20")}},
    };
    const QStringList candidates = lanIpv4Candidates(interfaces);
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(interfaceCarrying(interfaces, candidates.first()), q("wlan0"));
    EXPECT_FALSE(interfaceCarrying(interfaces, q("10.9.9.9")).has_value());
}

// The kernel's word on a link, not its name: a WireGuard link called "home", a GRE tunnel, a
// point-to-point link or a modem without ARP, and a /31 or /32 address, are no LAN.
TEST(LanAddresses, OnlyBroadcastArpLinksWithRoomForNeighbours)
{
    auto link = [](const char *name, const char *address, int prefix) {
        InterfaceAddresses iface{q(name), {q(address)}};
        iface.prefixLengths.insert(q(address), prefix);
        return iface;
    };
    InterfaceAddresses wireguard = link("home", "10.8.0.2", 24);
    wireguard.broadcast = false;
    wireguard.usesArp = false;
    wireguard.pointToPoint = true;
    wireguard.ethernetLike = false;
    InterfaceAddresses gre = link("office", "10.9.0.2", 24);
    gre.ethernetLike = false;
    InterfaceAddresses modem = link("usb0", "10.64.1.3", 24);
    modem.usesArp = false;
    const QList<InterfaceAddresses> interfaces = {
        wireguard, gre, modem, link("lan0", "192.168.5.9", 32), link("lan1", "192.168.6.9", 31),
        link("lan2", "192.168.7.9", 30), link("eth0", "172.16.3.4", 16),
    };
    EXPECT_EQ(lanIpv4Candidates(interfaces), (QStringList{q("192.168.7.9"), q("172.16.3.4")}));
    EXPECT_FALSE(lanInterfaceCarrying(interfaces, q("192.168.5.9")).has_value());
    ASSERT_TRUE(lanInterfaceCarrying(interfaces, q("172.16.3.4")).has_value());
    EXPECT_EQ(lanInterfaceCarrying(interfaces, q("172.16.3.4"))->prefixLengthOf(q("172.16.3.4")), 16);
    EXPECT_TRUE(sameIpv4Network(q("172.16.3.4"), q("172.16.200.1"), 16));
    EXPECT_FALSE(sameIpv4Network(q("172.16.3.4"), q("172.17.0.1"), 16));
}

TEST(LanAddresses, LoopbackAndSameHost)
{
    struct Case {
        const char *host;
        bool loopback;
    };
    const Case cases[] = {
        {"[::1]", true},           {"  LOCALHOST ", true},      {"127.5.6.7", true},
        {"::ffff:127.0.0.1", true}, {"0:0:0:0:0:0:0:1", true},  {"0000:0:00:0:0:0:0:0001", true},
        {"::1", true},             {"0::1", false},             {"::ffff:192.168.1.5", false},
        {"0:0:0:0:0:0:0:2", false}, {"1:0:0:0:0:0:0:1", false}, {"0:0:0:0:0:0:0:g1", false},
        {"0:0:0:0:0:0:1", false},  {"", false},                 {"[]", false},
        {"128.0.0.1", false},      {"localhost.example", false}, {"[", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isLoopbackHost(q(c.host)), c.loopback) << c.host;
    }

    const QStringList own = {q("192.168.1.20")};
    EXPECT_TRUE(isSameHostPeer(q("::ffff:192.168.1.20"), own));
    EXPECT_TRUE(isSameHostPeer(q(" 192.168.1.20 "), own));
    EXPECT_TRUE(isSameHostPeer(q("[::1]"), {}));
    EXPECT_FALSE(isSameHostPeer(q("192.168.1.21"), own));
    EXPECT_FALSE(isSameHostPeer(q(""), own));
    EXPECT_FALSE(isSameHostPeer(q("   "), {q("")}));
    EXPECT_FALSE(isSameHostPeer(std::nullopt, own));
}

TEST(LanAddresses, CanonicalHost)
{
    EXPECT_EQ(canonicalHost(q(" [FE80::1] ")), q("fe80::1"));
    EXPECT_EQ(canonicalHost(q("::FFFF:10.0.0.1")), q("10.0.0.1"));
    EXPECT_EQ(canonicalHost(q("::ffff:10.0.0")), q("::ffff:10.0.0"));
    EXPECT_EQ(canonicalHost(q("[")), q("["));
}

TEST(LanAddresses, NetworkIdentity)
{
    EXPECT_EQ(networkIdentityForIpv4(q("10.1.2.3")), q("10.1.2.0/24"));
    EXPECT_EQ(networkIdentityForIpv4(q("192.168.77.5")), q("192.168.77.0/24"));
    // The numbers as they stand in the text.
    EXPECT_EQ(networkIdentityForIpv4(q("192.168.010.5")), q("192.168.010.0/24"));
    EXPECT_FALSE(networkIdentityForIpv4(q("203.0.113.5")).has_value());
    EXPECT_FALSE(networkIdentityForIpv4(q("192.168.1")).has_value());
    EXPECT_FALSE(networkIdentityForIpv4(std::nullopt).has_value());
}
