#include "core/errors.h"
#include "history/history_store.h"
#include "server/server_controller.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int portBase()
{
    static const int base = 16000 + int(::getpid() % 1000) * 6; // below the ephemeral range
    return base;
}

struct FixedLinkProbe : LinkProbe {
    LinkInfo link;
    bool fails = false;
    SerialGate *hold = nullptr; // when set, answers only once it opens
    QCoro::Task<LinkInfo> current() const override
    {
        if (hold && !hold->isOpen()) co_await qCoro(hold, &SerialGate::opened);
        if (fails) throw Error::generic(QStringLiteral("no link channel"));
        co_return link;
    }
};

class ServerControllerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<HistoryStore> history;
    FixedLinkProbe probe;
    QStringList addresses;
    int announcements = 0;
    int withdrawals = 0;
    bool announceFails = false;
    bool withdrawalFails = false;
    SerialGate *announcementHold = nullptr; // when set, the announcement completes once it opens
    std::function<void(const TestResultRecord &)> deliverResult; // the result receiver of the last server
    int lastPort = portBase() + 5;
    std::unique_ptr<ServerController> controller;
    int notifications = 0;

    void SetUp() override
    {
        history = std::make_unique<HistoryStore>(dir.filePath(QStringLiteral("history.db")));
        probe.link.kind = LinkKind::ethernet;
        probe.link.linkRateMbps = 1000;
        makeController();
    }

    void makeController()
    {
        ServerController::Collaborators deps;
        deps.deviceNameSource = [] { return QStringLiteral("Desk"); };
        deps.history = history.get();
        deps.serverFactory = [this](ProtocolHandlers handlers) {
            deliverResult = handlers.onResult;
            auto server = std::make_unique<NorvalinServer>(std::move(handlers));
            server->firstPort = portBase();
            server->lastPort = lastPort;
            return server;
        };
        deps.advertiser = std::make_unique<NorvalinAdvertiser>(
            [this](DnsSdServiceSpec spec) -> QCoro::Task<NorvalinAdvertiser::Handle> {
                EXPECT_EQ(spec.type, QStringLiteral("_norvalin._tcp"));
                EXPECT_EQ(spec.name, QStringLiteral("Desk"));
                if (announcementHold && !announcementHold->isOpen()) {
                    co_await qCoro(announcementHold, &SerialGate::opened);
                }
                if (announceFails) throw Error::generic(QStringLiteral("no daemon"));
                ++announcements;
                co_return std::make_shared<QObject>();
            },
            [this](NorvalinAdvertiser::Handle) -> QCoro::Task<void> {
                ++withdrawals;
                if (withdrawalFails) throw Error::generic(QStringLiteral("the daemon went away"));
                co_return;
            });
        // A copy: GCC 12 moves from a member named in co_return.
        deps.addressLookup = [this]() -> QCoro::Task<QStringList> { co_return QStringList(addresses); };
        deps.networkTypeLookup = []() -> QCoro::Task<QString> { co_return QStringLiteral("ethernet"); };
        deps.linkProbe = &probe;
        deps.busyPollInterval = 50ms;
        controller = std::make_unique<ServerController>(std::move(deps));
        QObject::connect(controller.get(), &ServerController::changed, [this] { ++notifications; });
    }
    void TearDown() override
    {
        if (controller) runTask(controller->stop());
    }

    bool listening(int port)
    {
        return runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/api/info").arg(port)})).exitCode == 0;
    }

    CurlResult post(const QString &name, const QStringList &extra = {})
    {
        const QString body = QStringLiteral(R"({"device_name":"%1","dl_mbps":10,"ul_mbps":5,"ping_ms":1,"jitter_ms":0.1,"client_kind":"app"})").arg(name);
        return runTask(runCurl(extra + QStringList{QStringLiteral("-d"), body,
                                                   QStringLiteral("http://127.0.0.1:%1/api/result").arg(*controller->port())}));
    }
};

} // namespace

TEST_F(ServerControllerTest, RunsWithoutALanAddressAndAnswersWithItsIdentity)
{
    runTask(controller->start());
    ASSERT_EQ(controller->state(), ServerController::State::running);
    EXPECT_EQ(controller->port(), portBase());
    EXPECT_FALSE(controller->lanIp().has_value());
    EXPECT_FALSE(controller->serverUrl().has_value());
    EXPECT_EQ(announcements, 1);
    const CurlResult info = runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/api/info").arg(portBase())}));
    EXPECT_EQ(info.body, R"({"name":"Desk","model":"linux","network_type":"ethernet","version":"1","same_host":true,"link":{"kind":"ethernet","link_rate_mbps":1000}})");

    auto second = controller->start();
    runTask(std::move(second));
    EXPECT_EQ(announcements, 1) << "a start while running does nothing";
    runTask(controller->stop());
    EXPECT_EQ(controller->state(), ServerController::State::idle);
    EXPECT_EQ(withdrawals, 1);
    EXPECT_FALSE(controller->port().has_value());
    EXPECT_TRUE(controller->lanCandidates().isEmpty());
}

TEST_F(ServerControllerTest, PreferredAddressSurvivesRestartsWhileItExists)
{
    addresses = {QStringLiteral("192.168.1.5"), QStringLiteral("10.0.0.5")};
    runTask(controller->start());
    EXPECT_EQ(controller->lanIp(), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(controller->networkIdentity(), QStringLiteral("192.168.1.0/24"));
    EXPECT_EQ(controller->serverUrl(), QStringLiteral("http://192.168.1.5:%1").arg(portBase()));

    const int before = notifications;
    controller->selectLanIp(QStringLiteral("172.16.0.9"));
    EXPECT_EQ(notifications, before) << "not a candidate: ignored";
    controller->selectLanIp(QStringLiteral("10.0.0.5"));
    EXPECT_EQ(notifications, before + 1);

    runTask(controller->stop());
    runTask(controller->start());
    EXPECT_EQ(controller->lanIp(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(controller->networkIdentity(), QStringLiteral("10.0.0.0/24"));

    runTask(controller->stop());
    addresses = {QStringLiteral("192.168.1.5")};
    runTask(controller->start());
    EXPECT_EQ(controller->lanIp(), QStringLiteral("192.168.1.5")) << "the preferred one is gone";
    EXPECT_EQ(controller->preferredLanIp(), QStringLiteral("10.0.0.5"));
}

TEST_F(ServerControllerTest, KeepsFiftyResultsAndStoresEveryOne)
{
    runTask(controller->start());
    for (int i = 1; i <= 51; ++i) {
        ASSERT_EQ(post(QStringLiteral("client %1").arg(i)).status, 200);
    }
    ASSERT_EQ(controller->results().size(), 50);
    EXPECT_EQ(controller->results().first().deviceName, QStringLiteral("client 51"));
    EXPECT_EQ(controller->results().last().deviceName, QStringLiteral("client 2"));
    EXPECT_TRUE(controller->isSameHostResult(controller->results().first()));

    ASSERT_TRUE(waitUntil([&] { return runTask(history->allEntries()).size() == 51; }, 10s));
    const HistoryEntry newest = runTask(history->allEntries()).first();
    EXPECT_EQ(newest.direction, QStringLiteral("received"));
    EXPECT_EQ(newest.myRole, QStringLiteral("server"));
    EXPECT_EQ(newest.peerKind, QStringLiteral("app"));
    EXPECT_EQ(newest.peerName, QStringLiteral("client 51"));
    EXPECT_EQ(newest.networkType, QStringLiteral("ethernet"));
    EXPECT_TRUE(newest.sameHost) << "posted over loopback from this machine";
    EXPECT_EQ(newest.link, probe.link);
    EXPECT_EQ(newest.peerLink, LinkInfo::unknownLink());

    runTask(controller->stop());
    EXPECT_EQ(controller->results().size(), 50) << "results are kept across stops";
}

TEST_F(ServerControllerTest, NoFreePortIsAnErrorWithTheServersOwnMessage)
{
    lastPort = portBase(); // one port only, and it is taken
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(portBase()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::listen(fd, 1);
    runTask(controller->start());
    ::close(fd);
    EXPECT_EQ(controller->state(), ServerController::State::error);
    ASSERT_TRUE(controller->errorMessage().has_value());
    EXPECT_TRUE(controller->errorMessage()->startsWith(QStringLiteral("Bad state: NorvalinServer: no free port in %1-%1").arg(portBase())))
        << controller->errorMessage()->toStdString();
    EXPECT_FALSE(controller->port().has_value());
    EXPECT_EQ(controller->server(), nullptr);
    runTask(controller->start());
    EXPECT_EQ(controller->state(), ServerController::State::running) << "a start after an error tries again";
}

TEST_F(ServerControllerTest, FailedAnnouncementStillRuns)
{
    announceFails = true;
    runTask(controller->start());
    EXPECT_EQ(controller->state(), ServerController::State::running);
}

TEST_F(ServerControllerTest, StopRightAfterStartStopsEverything)
{
    auto starting = controller->start();
    auto stopping = controller->stop();
    runTask(std::move(starting));
    runTask(std::move(stopping));
    EXPECT_EQ(controller->state(), ServerController::State::idle);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(withdrawals, 1);
    EXPECT_NE(runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/api/info").arg(portBase())})).exitCode, 0);
}

TEST_F(ServerControllerTest, BusyPollReportsTheTester)
{
    runTask(controller->start());
    EXPECT_FALSE(controller->busyOwnerIp().has_value());
    runTask(runCurl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--interface"), QStringLiteral("127.0.0.2"),
                     QStringLiteral("http://127.0.0.1:%1/api/garbage?ckSize=1").arg(portBase())}));
    EXPECT_TRUE(waitUntil([&] { return controller->busyOwnerText() == QStringLiteral("127.0.0.2"); }, 2s));
}

TEST_F(ServerControllerTest, FailingLinkProbeStartsWithTheUnknownLink)
{
    probe.fails = true;
    runTask(controller->start());
    ASSERT_EQ(controller->state(), ServerController::State::running);
    EXPECT_EQ(controller->serverLink(), LinkInfo::unknownLink());
    const CurlResult info = runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/api/info").arg(portBase())}));
    EXPECT_TRUE(info.body.contains(R"("link":{"kind":"unknown"})")) << info.body.toStdString();
}

TEST_F(ServerControllerTest, FailingWithdrawalStillClosesTheServer)
{
    runTask(controller->start());
    ASSERT_TRUE(listening(portBase()));
    withdrawalFails = true;
    runTask(controller->stop());
    EXPECT_EQ(withdrawals, 1);
    EXPECT_EQ(controller->state(), ServerController::State::idle);
    EXPECT_FALSE(controller->port().has_value());
    EXPECT_EQ(controller->server(), nullptr);
    EXPECT_FALSE(listening(portBase()));

    withdrawalFails = false;
    runTask(controller->start());
    EXPECT_EQ(controller->state(), ServerController::State::running);
    EXPECT_EQ(announcements, 2) << "the failed withdrawal left nothing behind that blocks a new announcement";
}

// The controller goes away, or is disposed of, while its start waits; when the wait ends,
// the start touches nothing of it and closes what it opened.
TEST_F(ServerControllerTest, GoneOrDisposedWhileStarting)
{
    enum class Waiting { probe, announcement };
    struct Case {
        const char *what;
        Waiting waiting;
        bool destroy; // else dispose
    };
    const Case cases[] = {
        {"destroyed while the probe waits", Waiting::probe, true},
        {"destroyed while the announcement waits", Waiting::announcement, true},
        {"disposed while the announcement waits", Waiting::announcement, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeController();
        announcements = withdrawals = notifications = 0;
        SerialGate gate;
        probe.hold = c.waiting == Waiting::probe ? &gate : nullptr;
        announcementHold = c.waiting == Waiting::announcement ? &gate : nullptr;

        auto starting = controller->start();
        auto stopping = controller->stop(); // queued behind the start
        if (c.waiting == Waiting::announcement) {
            EXPECT_TRUE(listening(portBase()));
        }
        const int notificationsBefore = notifications;
        if (c.destroy) {
            controller.reset();
        } else {
            controller->dispose();
        }
        gate.open();
        runTask(std::move(starting));
        runTask(std::move(stopping));

        EXPECT_FALSE(listening(portBase()));
        EXPECT_EQ(announcements, withdrawals) << "an announcement made is withdrawn";
        EXPECT_EQ(notifications, notificationsBefore);
        if (controller) {
            EXPECT_NE(controller->state(), ServerController::State::running);
        }
    }
    probe.hold = nullptr;
    announcementHold = nullptr;
}

TEST_F(ServerControllerTest, ResultIsStoredWhenTheControllerGoesAwayMeanwhile)
{
    runTask(controller->start());
    TestResultRecord record;
    record.deviceName = QStringLiteral("Phone");
    record.dlMbps = 120;
    record.clientKind = QStringLiteral("app");
    record.peerAddress = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(deliverResult);
    deliverResult(record);
    EXPECT_EQ(controller->results().size(), 1);
    controller.reset(); // the history write has begun and not ended

    ASSERT_TRUE(waitUntil([&] { return runTask(history->allEntries()).size() == 1; }, 5s));
    const HistoryEntry stored = runTask(history->allEntries()).first();
    EXPECT_EQ(stored.peerName, QStringLiteral("Phone"));
    EXPECT_EQ(stored.link, probe.link);
    EXPECT_TRUE(stored.sameHost);
    EXPECT_FALSE(listening(portBase()));
}
