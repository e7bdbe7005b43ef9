// The address line of a server's card: where the announced address lies as seen from this
// device's own addresses and prefixes.
#include "client/discovery_screen.h"
#include "client/norvalin_discovery.h"
#include "client/server_reach.h"
#include "core/errors.h"
#include "support/async.h"
#include "support/fake_browse.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;

namespace {

// An interface with "address/prefix" texts; a LAN link unless told otherwise.
InterfaceAddresses iface(const QString &name, const QStringList &addressesWithPrefixes)
{
    InterfaceAddresses result;
    result.name = name;
    for (const QString &text : addressesWithPrefixes) {
        const QString address = text.section(u'/', 0, 0);
        result.addresses << address;
        result.prefixLengths.insert(address, text.section(u'/', 1).toInt());
    }
    return result;
}

InterfaceAddresses tunnel(const QString &name, const QStringList &addressesWithPrefixes)
{
    InterfaceAddresses result = iface(name, addressesWithPrefixes);
    result.broadcast = false;
    result.usesArp = false;
    result.pointToPoint = true;
    result.ethernetLike = false;
    return result;
}

InterfaceAddresses containerBridge(const QString &name, const QStringList &addressesWithPrefixes)
{
    InterfaceAddresses result = iface(name, addressesWithPrefixes);
    result.virtualBridge = true;
    return result;
}

QString subtitleFor(const QString &host, const QList<InterfaceAddresses> &own, const QString &model = QStringLiteral("linux"))
{
    DiscoveredServer server{QStringLiteral("Desk"), model, host, 52520, true};
    server.reach = serverReach(host, own);
    return serverCardSubtitle(server);
}

} // namespace

TEST(ServerCard, TheAddressLineSaysWhenTheServerLiesElsewhere)
{
    const InterfaceAddresses home = iface(QStringLiteral("eth0"), {QStringLiteral("192.168.1.10/24"),
                                                                   QStringLiteral("2001:db8:1::10/64")});
    const struct {
        const char *what;
        QList<InterfaceAddresses> own;
        QString host;
        QString subtitle;
    } cases[] = {
        {"same subnet", {home}, QStringLiteral("192.168.1.20"), QStringLiteral("linux • 192.168.1.20:52520")},
        {"other subnet", {home}, QStringLiteral("192.168.2.20"), QStringLiteral("linux • 192.168.2.20:52520 • another network")},
        {"the prefix, not a /24, bounds the network",
         {iface(QStringLiteral("eth0"), {QStringLiteral("10.1.0.5/16")})},
         QStringLiteral("10.1.7.9"),
         QStringLiteral("linux • 10.1.7.9:52520")},
        {"a /25 leaves the upper half out",
         {iface(QStringLiteral("eth0"), {QStringLiteral("10.1.0.5/25")})},
         QStringLiteral("10.1.0.200"),
         QStringLiteral("linux • 10.1.0.200:52520 • another network")},
        {"the subnet of a VPN is not a LAN of this device",
         {home, tunnel(QStringLiteral("tun0"), {QStringLiteral("10.8.0.2/24")})},
         QStringLiteral("10.8.0.1"),
         QStringLiteral("linux • 10.8.0.1:52520 • another network")},
        {"nor is a bridge of containers",
         {home, containerBridge(QStringLiteral("br-lab"), {QStringLiteral("172.18.0.1/16")})},
         QStringLiteral("172.18.0.2"),
         QStringLiteral("linux • 172.18.0.2:52520 • another network")},
        {"IPv6 link-local with its zone", {home}, QStringLiteral("fe80::1%eth0"),
         QStringLiteral("linux • [fe80::1%eth0]:52520 • link-local")},
        {"IPv4 link-local", {home}, QStringLiteral("169.254.3.4"), QStringLiteral("linux • 169.254.3.4:52520 • link-local")},
        {"IPv6 global in the own prefix", {home}, QStringLiteral("2001:db8:1::20"), QStringLiteral("linux • [2001:db8:1::20]:52520")},
        {"IPv6 global outside it", {home}, QStringLiteral("2001:db8:2::20"),
         QStringLiteral("linux • [2001:db8:2::20]:52520 • another network")},
        {"an IPv4 address mapped into IPv6", {home}, QStringLiteral("::ffff:192.168.1.20"),
         QStringLiteral("linux • [::ffff:192.168.1.20]:52520")},
        {"two addresses on one LAN: the second one's subnet counts too",
         {iface(QStringLiteral("eth0"), {QStringLiteral("192.168.1.10/24"), QStringLiteral("192.168.5.10/24")}),
          iface(QStringLiteral("wlan0"), {QStringLiteral("192.168.1.11/24")})},
         QStringLiteral("192.168.5.30"),
         QStringLiteral("linux • 192.168.5.30:52520")},
        {"an address of this device is no other network, even on a bridge",
         {home, containerBridge(QStringLiteral("br-lab"), {QStringLiteral("172.18.0.1/16")})},
         QStringLiteral("172.18.0.1"),
         QStringLiteral("linux • 172.18.0.1:52520")},
        {"a host name tells nothing", {home}, QStringLiteral("desk.local"), QStringLiteral("linux • desk.local:52520")},
        {"nor does loopback", {home}, QStringLiteral("::1"), QStringLiteral("linux • [::1]:52520")},
        {"no LAN at all", {}, QStringLiteral("192.168.1.20"), QStringLiteral("linux • 192.168.1.20:52520 • another network")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(subtitleFor(c.host, c.own).toStdString(), c.subtitle.toStdString()) << c.what;
    }
    EXPECT_EQ(subtitleFor(QStringLiteral("192.168.2.20"), {home}, QString()).toStdString(),
              "192.168.2.20:52520 • another network")
        << "without a model";
}

TEST(ServerCard, DiscoveryJudgesEachServerAgainstTheDevicesInterfaces)
{
    FakeBrowse *browse = nullptr;
    NorvalinDiscovery discovery([&](QString) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        auto handle = std::make_unique<FakeBrowse>();
        browse = handle.get();
        co_return handle;
    });
    bool listingFails = false;
    discovery.ownInterfaces = [&] {
        if (listingFails) throw Error::socket(QStringLiteral("no listing"), EPERM, QStringLiteral("denied"));
        return QList<InterfaceAddresses>{iface(QStringLiteral("eth0"), {QStringLiteral("192.168.1.10/24")})};
    };
    runTask(discovery.start());
    DnsSdFoundService near = foundService(QStringLiteral("Near"), QStringLiteral("near.local"), 52520);
    near.addresses = QList<QPair<QString, DnsSdFoundService::Family>>{{QStringLiteral("192.168.1.20"), DnsSdFoundService::Family::IPv4}};
    DnsSdFoundService far = foundService(QStringLiteral("Far"), QStringLiteral("far.local"), 52520);
    far.addresses = QList<QPair<QString, DnsSdFoundService::Family>>{{QStringLiteral("10.8.0.1"), DnsSdFoundService::Family::IPv4}};
    browse->publish({near, far});
    ASSERT_EQ(discovery.servers().size(), 2);
    EXPECT_EQ(discovery.servers()[0].reach, DiscoveredServer::Reach::OtherNetwork) << "Far";
    EXPECT_EQ(discovery.servers()[1].reach, DiscoveredServer::Reach::ThisNetwork) << "Near";

    listingFails = true;
    browse->publish({far});
    ASSERT_EQ(discovery.servers().size(), 1);
    EXPECT_EQ(discovery.servers()[0].reach, DiscoveredServer::Reach::ThisNetwork) << "nothing known, nothing marked";
    runTask(discovery.stop());
}
