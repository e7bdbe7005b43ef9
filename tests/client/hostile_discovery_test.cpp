// Announcements no test server can stand behind, as any host on the LAN may send them:
// addresses that are not one machine's, ports outside TCP's range, host names that would
// turn the server's address into another one, and blank names.
#include "client/norvalin_discovery.h"
#include "platform/http_client.h"
#include "support/async.h"
#include "support/fake_browse.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using Family = DnsSdFoundService::Family;

namespace {

DnsSdFoundService announced(const QString &name, std::optional<QString> host, int port,
                            QList<QPair<QString, Family>> addresses = {}, DnsSdTxt txt = {})
{
    DnsSdFoundService s = foundService(name, host.value_or(QString()), port);
    s.hostName = std::move(host);
    if (!addresses.isEmpty()) s.addresses = addresses;
    if (!txt.isEmpty()) s.txt = txt;
    return s;
}

// The servers a running discovery offers after its browse reported these services.
QList<DiscoveredServer> offered(const QList<DnsSdFoundService> &services)
{
    FakeBrowse *browse = nullptr;
    NorvalinDiscovery discovery([&](QString) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        auto handle = std::make_unique<FakeBrowse>();
        browse = handle.get();
        co_return handle;
    });
    runTask(discovery.start());
    browse->publish(services);
    const QList<DiscoveredServer> servers = discovery.servers();
    runTask(discovery.stop());
    return servers;
}

} // namespace

TEST(HostileDiscovery, AddressesNoServerCanHaveAreNeverOffered)
{
    struct Case {
        const char *address;
        bool offered;
    };
    // 0.0.0.0/8 is "this network", 224/4 multicast (224.0.0.251 is mDNS itself), 240/4
    // reserved with the broadcast address at its end. Link-local and other subnets can be
    // real peers (two machines on one cable, a routed LAN): they stay, and a test against
    // one that cannot be reached fails with its connection error.
    const Case cases[] = {
        {"0.0.0.0", false},         {"0.1.2.3", false},         {"224.0.0.251", false},
        {"239.255.255.250", false}, {"255.255.255.255", false}, {"240.0.0.1", false},
        {"169.254.10.1", true},     {"10.20.30.40", true},      {"192.168.1.20", true},
        {"127.0.0.1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        const QList<DiscoveredServer> servers =
            offered({announced(QStringLiteral("Peer"), QStringLiteral("peer.local"), 52520, {{address, Family::IPv4}})});
        if (!c.offered) {
            // Not even under its host name, which resolves to the same record.
            EXPECT_TRUE(servers.isEmpty());
            continue;
        }
        ASSERT_EQ(servers.size(), 1);
        EXPECT_EQ(servers[0].baseUrl(), QStringLiteral("http://%1:52520").arg(address));
    }
}

TEST(HostileDiscovery, AUsableAddressAfterAnUnusableOneIsTaken)
{
    const QList<DiscoveredServer> servers = offered({announced(
        QStringLiteral("Peer"), QStringLiteral("peer.local"), 52520,
        {{QStringLiteral("224.0.0.251"), Family::IPv4}, {QStringLiteral("0.0.0.0"), Family::IPv4},
         {QStringLiteral("fe80::1"), Family::IPv6}, {QStringLiteral("192.168.1.30"), Family::IPv4}})});
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].host, QStringLiteral("192.168.1.30"));
}

TEST(HostileDiscovery, PortsAndHostNamesThatWouldNameAnotherAddressAreLeftOut)
{
    struct Case {
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"desk.local", 0},          {"desk.local", -1},        {"desk.local", 65536},
        {"evil.local/api", 52520},  {"evil.local?x=1", 52520}, {"user@evil.local", 52520},
        {"evil.local:80", 52520},   {"evil.local#x", 52520},   {"0.0.0.0", 52520},
        {"224.0.0.251", 52520},     {"", 52520},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " port " + std::to_string(c.port));
        EXPECT_TRUE(offered({announced(QStringLiteral("Peer"), QString::fromLatin1(c.host), c.port)}).isEmpty());
    }
    // What a daemon really reports stays as it was.
    const QList<DiscoveredServer> kept = offered({announced(QStringLiteral("Peer"), QStringLiteral("Desk-2.local"), 65535)});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].baseUrl(), QStringLiteral("http://Desk-2.local:65535"));
}

TEST(HostileDiscovery, BlankNamesShowAsTheDefaultName)
{
    const auto txtName = [](QByteArray value) { return DnsSdTxt{{"name", std::optional<QByteArray>(value)}}; };
    const QList<DiscoveredServer> servers = offered({
        announced(QString(), QStringLiteral("a.local"), 1, {}, txtName("")),
        announced(QStringLiteral("   "), QStringLiteral("b.local"), 1, {}, txtName(" \t")),
        announced(QStringLiteral("  "), QStringLiteral("c.local"), 1, {}, txtName("Desk")),
    });
    ASSERT_EQ(servers.size(), 3);
    EXPECT_EQ(servers[0].name, QStringLiteral("Desk"));
    EXPECT_EQ(servers[1].name, QStringLiteral("Norvalin Server"));
    EXPECT_EQ(servers[2].name, QStringLiteral("Norvalin Server"));
}

// Every IPv6 literal goes into the URL in brackets, a link-local one with its zone encoded.
TEST(DiscoveredServerUrl, Ipv6LiteralsAreBracketed)
{
    const struct {
        const char *host;
        const char *url;
    } cases[] = {
        {"192.168.1.20", "http://192.168.1.20:52520"}, {"desk.local", "http://desk.local:52520"},
        {"::1", "http://[::1]:52520"},                 {"[::1]", "http://[::1]:52520"},
        {"fd00::5", "http://[fd00::5]:52520"},         {"fe80::1%eth0", "http://[fe80::1%25eth0]:52520"},
        {"fe80::1%25eth0", "http://[fe80::1%25eth0]:52520"},
    };
    for (const auto &c : cases) {
        const DiscoveredServer server{QStringLiteral("S"), QString(), QString::fromLatin1(c.host), 52520};
        EXPECT_EQ(server.baseUrl(), QString::fromLatin1(c.url)) << c.host;
        const QUrl url(server.baseUrl() + QStringLiteral("/api/info"), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << c.host;
        EXPECT_EQ(url.port(), 52520) << c.host;
    }
    // A server announced by its IPv6 address is offered, and its URL reaches it.
    const QList<DiscoveredServer> v6 = offered({announced(QStringLiteral("Peer"), QStringLiteral("fd00::5"), 52520)});
    ASSERT_EQ(v6.size(), 1);
    EXPECT_EQ(v6[0].baseUrl(), QStringLiteral("http://[fd00::5]:52520"));
    for (const char *hostile : {"fd00::5]:80/x", "fd00::5%", "fd00::5%eth0/x", "fd00::zz"}) {
        EXPECT_TRUE(offered({announced(QStringLiteral("Peer"), QString::fromLatin1(hostile), 52520)}).isEmpty()) << hostile;
    }
}

// The client reaches a server by its IPv6 address through the URL the server record builds.
TEST(DiscoveredServerUrl, ClientReachesAnIpv6Listener)
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback";
    QObject::connect(&listener, &QTcpServer::newConnection, [&listener] {
        QTcpSocket *socket = listener.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n")) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    });
    const DiscoveredServer server{QString(), QString(), QStringLiteral("::1"), listener.serverPort()};
    HttpClient client;
    const QUrl url(server.baseUrl() + QStringLiteral("/api/info"));
    const HttpResponse reply =
        runTask([&]() -> QCoro::Task<HttpResponse> { co_return co_await client.get(url, std::chrono::seconds(5)); }());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("ok"));
}
