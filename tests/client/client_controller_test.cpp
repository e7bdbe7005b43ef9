#include "client/client_controller.h"
#include "client/test_runner.h"
#include "history/history_store.h"
#include "support/async.h"
#include "support/fake_http_server.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kInfo = R"({"name":"Desk","model":"linux","network_type":"wifi","version":"1","same_host":false,"link":{"kind":"wifi","wifi_standard":"802.11ax"}})";

struct UnknownLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override { co_return LinkInfo::unknownLink(); }
};

class FakeBrowse : public ServiceBrowseHandle {
public:
    QList<DnsSdFoundService> list;
    QList<DnsSdFoundService> services() const override { return list; }
    void stop() override {}
    void publish(QList<DnsSdFoundService> services)
    {
        list = std::move(services);
        Q_EMIT changed();
    }
};

DnsSdFoundService found(const QString &name, const QString &host, int port)
{
    DnsSdFoundService s;
    s.name = name;
    s.hostName = host;
    s.port = port;
    return s;
}

class ClientControllerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    HistoryStore history{dir.filePath(QStringLiteral("h.db"))};
    FakeBrowse *browse = nullptr;
    NorvalinDiscovery discovery{[this](QString) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        auto handle = std::make_unique<FakeBrowse>();
        browse = handle.get();
        co_return handle;
    }};
    UnknownLinkProbe probe;
    std::unique_ptr<ClientController> controller;

    void SetUp() override
    {
        ClientController::Collaborators deps;
        deps.deviceNameSource = [] { return QStringLiteral("Laptop"); };
        deps.discovery = &discovery;
        deps.history = &history;
        // Short phases so a whole run takes about a second.
        deps.runnerFactory = [](QString url) {
            return std::make_unique<SpeedTestRunner>(std::move(url), 2, 300ms, 100ms, 3, 2s);
        };
        deps.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("10.0.0.0/24"); };
        deps.lanCandidates = []() -> QCoro::Task<QStringList> { co_return QStringList{}; };
        deps.linkProbe = &probe;
        controller = std::make_unique<ClientController>(std::move(deps));
    }
};

FakeReply protocolWithInfo(const FakeRequest &request, QByteArray info = kInfo)
{
    if (request.path == "/api/info") return FakeReply::ok(std::move(info));
    if (request.path == "/api/result") {
        FakeReply r = FakeReply::ok(R"({"success":true})");
        r.keepBody = true;
        return r;
    }
    return FakeHttpServer::protocolReply(request);
}

} // namespace

TEST_F(ClientControllerTest, SelectsTheOnlyServerAutomatically)
{
    runTask(controller->startBrowsing());
    browse->publish({found(QStringLiteral("A"), QStringLiteral("10.0.0.2"), 52520)});
    ASSERT_TRUE(controller->selected().has_value());
    EXPECT_EQ(controller->selected()->host, QStringLiteral("10.0.0.2"));
    browse->publish({found(QStringLiteral("A"), QStringLiteral("10.0.0.2"), 52520), found(QStringLiteral("B"), QStringLiteral("10.0.0.3"), 52520)});
    EXPECT_EQ(controller->selected()->host, QStringLiteral("10.0.0.2")) << "a second server changes nothing";
    browse->publish({});
    EXPECT_TRUE(controller->selected().has_value()) << "the selection outlives discovery";
}

TEST_F(ClientControllerTest, ManualServerIsCheckedListedOnceAndSelected)
{
    FakeHttpServer server([](const FakeRequest &r) { return protocolWithInfo(r); });
    EXPECT_TRUE(runTask(controller->addManualServer(QStringLiteral("127.0.0.1"), server.port())));
    EXPECT_TRUE(runTask(controller->addManualServer(QStringLiteral("127.0.0.1"), server.port())));
    ASSERT_EQ(controller->manualServers().size(), 1);
    EXPECT_EQ(controller->manualServers()[0].name, QStringLiteral("Desk"));
    EXPECT_EQ(controller->selected()->port, server.port());
    FakeHttpServer notJson([](const FakeRequest &) { return FakeReply::ok("[1]"); });
    EXPECT_FALSE(runTask(controller->addManualServer(QStringLiteral("127.0.0.1"), notJson.port())));
    EXPECT_EQ(controller->knownServers().size(), 1);
}

TEST_F(ClientControllerTest, FinishedTestStoresAndPostsTheResult)
{
    FakeHttpServer server([](const FakeRequest &r) { return protocolWithInfo(r); });
    controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), server.port()});
    auto first = controller->runTest();
    EXPECT_EQ(controller->phase(), ClientController::Phase::testing);
    auto second = controller->runTest(); // does nothing while testing
    runTask(std::move(second));
    runTask(std::move(first));
    ASSERT_EQ(controller->phase(), ClientController::Phase::result) << controller->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(controller->finalReport()->phase, TestPhase::done);
    EXPECT_EQ(controller->serverIdentity()->name, QStringLiteral("Desk"));
    EXPECT_TRUE(controller->sameHost()) << "127.0.0.1 is this machine";
    EXPECT_EQ(server.requests("POST", "/api/result"), 1);
    const auto posted = nlohmann::ordered_json::parse(server.lastBody().toStdString());
    EXPECT_EQ(posted.begin().key(), "device_name");
    EXPECT_EQ(posted["device_name"], "Laptop");
    EXPECT_EQ(posted["client_kind"], "app");
    ASSERT_TRUE(waitUntil([&] { return controller->pendingHistoryWrites() == 0; }, 5s));
    const QList<HistoryEntry> rows = runTask(history.allEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].direction, QStringLiteral("sent"));
    EXPECT_EQ(rows[0].myRole, QStringLiteral("client"));
    EXPECT_EQ(rows[0].peerName, QStringLiteral("Desk"));
    EXPECT_EQ(rows[0].networkType, QStringLiteral("wifi"));
    EXPECT_EQ(rows[0].networkId, QStringLiteral("10.0.0.0/24"));
    EXPECT_EQ(rows[0].peerLink.wifiStandard, QStringLiteral("802.11ax"));
    EXPECT_TRUE(rows[0].sameHost);
}

TEST_F(ClientControllerTest, InfoFailuresBecomeSentences)
{
    FakeHttpServer busy([](const FakeRequest &) { return FakeReply::withStatus(409, R"({"error":"busy"})"); });
    controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), busy.port()});
    runTask(controller->runTest());
    EXPECT_EQ(controller->phase(), ClientController::Phase::error);
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("Exception: Server responded 409"));
    EXPECT_EQ(runTask(history.allEntries()).size(), 0);
}

TEST_F(ClientControllerTest, CancelDuringTheInfoRequestLeavesItBrowsing)
{
    FakeHttpServer silent([](const FakeRequest &) {
        FakeReply r;
        r.silent = true;
        return r;
    });
    controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), silent.port()});
    auto running = controller->runTest();
    waitUntil([] { return false; }, 200ms);
    controller->cancelTest();
    EXPECT_EQ(controller->phase(), ClientController::Phase::browsing);
    runTask(std::move(running)); // the late time-out changes nothing
    EXPECT_EQ(controller->phase(), ClientController::Phase::browsing);
    EXPECT_FALSE(controller->errorMessage().has_value());
}
