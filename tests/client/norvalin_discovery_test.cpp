#include "client/norvalin_discovery.h"
#include "support/async.h"
#include "support/fake_browse.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using Family = DnsSdFoundService::Family;

namespace {

DnsSdFoundService service(std::optional<QString> name, std::optional<QString> host, std::optional<int> port,
                          QList<QPair<QString, Family>> addresses = {}, DnsSdTxt txt = {})
{
    DnsSdFoundService s;
    s.name = std::move(name);
    s.hostName = std::move(host);
    s.port = port;
    if (!addresses.isEmpty()) s.addresses = addresses;
    if (!txt.isEmpty()) s.txt = txt;
    return s;
}

} // namespace

TEST(NorvalinDiscovery, MapsDeduplicatesAndSorts)
{
    const QString v4 = QStringLiteral("192.168.1.20");
    const QList<DnsSdFoundService> services = {
        service(QStringLiteral("beta"), QStringLiteral("beta.local"), 52520, {{QStringLiteral("fe80::1"), Family::IPv6}, {v4, Family::IPv4}}),
        service(QStringLiteral("beta (other interface)"), QStringLiteral("beta.local"), 52520, {{v4, Family::IPv4}}),
        service(QStringLiteral("Alpha"), QStringLiteral("alpha.local"), 52520, {{QStringLiteral("fe80::2"), Family::IPv6}}),
        service(QStringLiteral("alpha"), QStringLiteral("a2.local"), 52521),
        service({}, QStringLiteral("anon.local"), 1, {}, {{"model", QByteArray("\xff\xfe")}}),
        service(QString(), QStringLiteral("txt.local"), 2, {}, {{"name", QByteArray("Caf\xc3\xa9")}, {"model", QByteArray("linux")}}),
        service(QStringLiteral("no port"), QStringLiteral("x.local"), std::nullopt),
        service(QStringLiteral("no host"), QString(), 5),
        service(QStringLiteral("Zeta"), QStringLiteral("zeta.local"), 9),
    };
    const QList<DiscoveredServer> servers = NorvalinDiscovery::serversFrom(services);
    QStringList names;
    for (const auto &s : servers) names << s.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Caf\u00e9"), QStringLiteral("Norvalin Server"),
                                  QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("beta")}));
    const DiscoveredServer &beta = servers.last();
    EXPECT_EQ(beta.host, v4) << "IPv4 address preferred, first of duplicates kept";
    EXPECT_EQ(beta.baseUrl(), QStringLiteral("http://192.168.1.20:52520"));
    EXPECT_EQ(servers[0].host, QStringLiteral("alpha.local")) << "only IPv6 resolved: the host name";
    EXPECT_EQ(servers[1].model, QStringLiteral("linux"));
    EXPECT_EQ(servers[2].model, QString()) << "a model that is not UTF-8 is empty";
    EXPECT_EQ(servers[2].toString(), QStringLiteral("DiscoveredServer(name: Norvalin Server, model: , baseUrl: http://anon.local:1)"));
    EXPECT_EQ((DiscoveredServer{QStringLiteral("a"), {}, QStringLiteral("h"), 1}), (DiscoveredServer{QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("h"), 1}));
}

TEST(NorvalinDiscovery, StartAndStopAreQueuedAndFollowTheHandle)
{
    bool stopped = false;
    FakeBrowse *current = nullptr;
    int browses = 0;
    NorvalinDiscovery discovery([&](QString type) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        EXPECT_EQ(type, QStringLiteral("_norvalin._tcp"));
        ++browses;
        auto handle = std::make_unique<FakeBrowse>(&stopped);
        current = handle.get();
        co_return handle;
    });
    int notifications = 0;
    QObject::connect(&discovery, &NorvalinDiscovery::changed, [&] { ++notifications; });

    auto a = discovery.start();
    auto b = discovery.start();
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(browses, 1) << "a second start while browsing does nothing";
    current->publish({service(QStringLiteral("Desk"), QStringLiteral("desk.local"), 52520)});
    ASSERT_EQ(discovery.servers().size(), 1);

    auto stopping = discovery.stop();
    auto starting = discovery.start();
    runTask(std::move(stopping));
    runTask(std::move(starting));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(discovery.isBrowsing()) << "stop then start ends browsing";
    EXPECT_EQ(browses, 2);

    auto s = discovery.start();
    auto t = discovery.stop();
    runTask(std::move(s));
    runTask(std::move(t));
    EXPECT_FALSE(discovery.isBrowsing()) << "start then stop ends idle";
    EXPECT_TRUE(discovery.servers().isEmpty());
    const int before = notifications;
    runTask(discovery.stop());
    EXPECT_EQ(notifications, before) << "a stop while idle does not notify";
}
