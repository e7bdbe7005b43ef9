#include "client/client_controller.h"
#include "client/client_screen_state.h"
#include "client/lan_runner.h"
#include "history/history_store.h"
#include "support/async.h"
#include "support/fake_browse.h"
#include "support/fake_http_server.h"
#include "support/german_messages.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kInfo = R"({"name":"Desk","model":"linux","network_type":"wifi","version":"1","same_host":false,"link":{"kind":"wifi","wifi_standard":"802.11ax"}})";

// Fires once a test lets a held answer go.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

LinkInfo ethernetLink()
{
    LinkInfo link;
    link.kind = LinkKind::ethernet;
    link.linkRateMbps = 1000;
    return link;
}

// Answers at once with the unknown link, or, while a gate is set, with an Ethernet link
// once the gate opens.
struct HeldLinkProbe : LinkProbe {
    Gate *gate = nullptr;
    QCoro::Task<LinkInfo> current() const override
    {
        if (!gate) co_return LinkInfo::unknownLink();
        co_await qCoro(gate, &Gate::opened);
        co_return ethernetLink();
    }
};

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
    HeldLinkProbe probe;
    Gate *identityGate = nullptr; // holds the network identity lookup of the history write while set
    std::optional<QString> engineBaseUrl; // where the engine measures, when not at the selected server
    std::unique_ptr<ClientController> controller;

    void SetUp() override
    {
        ClientController::Collaborators deps;
        deps.deviceNameSource = [] { return QStringLiteral("Laptop"); };
        deps.discovery = &discovery;
        deps.history = &history;
        // Short phases so a whole run takes about a second.
        deps.runnerFactory = [this](QString url) {
            return std::make_unique<SpeedTestRunner>(engineBaseUrl.value_or(std::move(url)), 2, 300ms, 100ms, 3, 2s);
        };
        deps.networkIdentity = [this]() -> QCoro::Task<std::optional<QString>> {
            if (Gate *gate = identityGate) co_await qCoro(gate, &Gate::opened);
            co_return QStringLiteral("10.0.0.0/24");
        };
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
    browse->publish({foundService(QStringLiteral("A"), QStringLiteral("10.0.0.2"), 52520)});
    ASSERT_TRUE(controller->selected().has_value());
    EXPECT_EQ(controller->selected()->host, QStringLiteral("10.0.0.2"));
    browse->publish({foundService(QStringLiteral("A"), QStringLiteral("10.0.0.2"), 52520), foundService(QStringLiteral("B"), QStringLiteral("10.0.0.3"), 52520)});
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

TEST_F(ClientControllerTest, FinishedTestStoresAndPostsTheMeasuredFigures)
{
    FakeHttpServer server([](const FakeRequest &r) { return protocolWithInfo(r); });
    controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), server.port()});
    QList<TestProgress> reports;
    QObject::connect(controller.get(), &ClientController::progressed, [&](const TestProgress &p) { reports.append(p); });
    auto first = controller->runTest();
    EXPECT_EQ(controller->phase(), ClientController::Phase::Testing);
    const ClientController::RunOutcome ignored = runTask(controller->runTest()); // does nothing while testing
    EXPECT_TRUE(ignored.cancelled());
    const ClientController::RunOutcome outcome = runTask(std::move(first));
    ASSERT_EQ(controller->phase(), ClientController::Phase::Result) << controller->errorMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(outcome.report.has_value());
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(controller->pendingHistoryWrites(), 0) << "the run ends after its history write";
    const TestProgress measured = *outcome.report;
    EXPECT_EQ(measured.phase, TestPhase::done);
    EXPECT_EQ(controller->finalReport()->downloadMbps, measured.downloadMbps);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.first().phase, TestPhase::ping);
    EXPECT_EQ(reports.last().phase, TestPhase::done);
    EXPECT_EQ(reports.last().uploadMbps, measured.uploadMbps);
    // Distinct figures, so that a swap of two of them cannot pass.
    ASSERT_NE(measured.downloadMbps, measured.uploadMbps);
    ASSERT_NE(measured.pingMs, measured.jitterMs);
    EXPECT_EQ(controller->serverIdentity()->name, QStringLiteral("Desk"));
    EXPECT_TRUE(controller->sameHost()) << "127.0.0.1 is this machine";

    EXPECT_EQ(server.requests("POST", "/api/result"), 1);
    const auto posted = nlohmann::ordered_json::parse(server.lastBody().toStdString());
    EXPECT_EQ(posted.begin().key(), "device_name");
    EXPECT_EQ(posted["device_name"], "Laptop");
    EXPECT_EQ(posted["client_kind"], "app");
    EXPECT_EQ(posted["dl_mbps"].get<double>(), measured.downloadMbps);
    EXPECT_EQ(posted["ul_mbps"].get<double>(), measured.uploadMbps);
    EXPECT_EQ(posted["ping_ms"].get<double>(), measured.pingMs);
    EXPECT_EQ(posted["jitter_ms"].get<double>(), measured.jitterMs);
    // The processor's verdict travels only when this device was the limit.
    EXPECT_EQ(posted.contains("processor_limited"), measured.processorLimits.thisDevice);
    if (measured.processorLimits.thisDevice) {
        EXPECT_EQ(posted.back(), true);
    }

    const QList<HistoryEntry> rows = runTask(history.allEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].dlMbps, measured.downloadMbps);
    EXPECT_EQ(rows[0].ulMbps, measured.uploadMbps);
    EXPECT_EQ(rows[0].pingMs, measured.pingMs);
    EXPECT_EQ(rows[0].jitterMs, measured.jitterMs);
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
    FakeHttpServer refusing([](const FakeRequest &) { return FakeReply::withStatus(503); });
    FakeHttpServer silent([](const FakeRequest &) {
        FakeReply r;
        r.silent = true;
        return r;
    });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close(); // nothing listens there any more: the connection is refused

    const struct {
        const char *what;
        quint16 port;
        QString sentence;
    } cases[] = {
        {"a busy server", busy.port(), QStringLiteral("The other device is busy running a speed test with someone else. Wait until that test has finished, then try again.")},
        {"another status than 200", refusing.port(), QStringLiteral("Exception: Server responded 503")},
        {"a refused connection", closedPort, QStringLiteral("Nothing answered at that address. Check the other device is still on its Start Server screen, and that both devices are on the same Wi-Fi.")},
        {"no answer within 3 s", silent.port(), QStringLiteral("The other device stopped responding. It may have left the network, gone to sleep, or had Norvalin closed. Try again once it is back.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), c.port});
        const ClientController::RunOutcome outcome = runTask(controller->runTest());
        EXPECT_EQ(controller->phase(), ClientController::Phase::Error);
        EXPECT_EQ(controller->errorMessage(), c.sentence);
        EXPECT_EQ(outcome.error, c.sentence);
        EXPECT_FALSE(outcome.report.has_value());
        EXPECT_FALSE(outcome.stored);
    }
    EXPECT_EQ(runTask(history.allEntries()).size(), 0);
}

// The engine's own failures reach the error page as sentences chosen by their codes, under
// a German locale too, while the controller keeps the engine's text for the command line.
TEST_F(ClientControllerTest, EngineFailuresAreShownAsSentences)
{
    test::GermanMessages german;
    if (!german.unavailable().empty()) GTEST_SKIP() << german.unavailable();
    FakeHttpServer info([](const FakeRequest &r) { return protocolWithInfo(r); });
    FakeReply busyReply = FakeReply::withStatus(409, R"({"error":"busy"})");
    busyReply.early = true;
    FakeHttpServer busyAtUpload([busyReply](const FakeRequest &r) {
        return r.method == "POST" && r.path == "/api/empty" ? busyReply : protocolWithInfo(r);
    });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close(); // the server went away after its info reply: the engine's connections are refused

    const struct {
        const char *what;
        quint16 port;
        std::optional<QString> engineAt;
        QString rawPart;
        TestPhase failedPhase;
        QString sentence;
    } cases[] = {
        // The system's words in the engine's text are German here.
        {"refused once the test runs", info.port(), refusing,
         QStringLiteral("(OS Error: %1, errno = 111)").arg(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))),
         TestPhase::ping,
         QStringLiteral("Nothing answered at that address. Check the other device is still on its Start Server "
                        "screen, and that both devices are on the same Wi-Fi.")},
        {"busy from the upload on", busyAtUpload.port(), std::nullopt,
         QStringLiteral("Exception: upload failed: Exception: upload returned HTTP 409"), TestPhase::upload,
         QStringLiteral("The other device is busy running a speed test with someone else. Wait until that test has "
                        "finished, then try again.")},
    };
    ClientScreenState state;
    state.setController(controller.get());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        engineBaseUrl = c.engineAt;
        controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), c.port});
        const ClientController::RunOutcome outcome = runTask(controller->runTest(), 30s);
        ASSERT_EQ(state.phase(), ClientScreenState::Phase::Error);
        EXPECT_EQ(state.errorText(), c.sentence);
        EXPECT_EQ(state.failedDuring(), QStringLiteral("Failed during: %1").arg(speedPhaseName(c.failedPhase)));
        // The engine's own text stays for the command line.
        ASSERT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.error->contains(c.rawPart)) << outcome.error->toStdString();
        EXPECT_EQ(controller->errorMessage(), outcome.error);
    }
}

TEST_F(ClientControllerTest, LateProbeAnswerAfterCancelChangesNothing)
{
    FakeHttpServer server([](const FakeRequest &r) { return protocolWithInfo(r); });
    Gate gate;
    probe.gate = &gate;
    controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), server.port()});
    auto running = controller->runTest();
    controller->cancelTest();
    ASSERT_EQ(controller->phase(), ClientController::Phase::Browsing);
    int notifications = 0;
    QObject::connect(controller.get(), &ClientController::changed, [&] { ++notifications; });
    Q_EMIT gate.opened();
    const ClientController::RunOutcome outcome = runTask(std::move(running));
    EXPECT_TRUE(outcome.cancelled());
    EXPECT_EQ(controller->phase(), ClientController::Phase::Browsing);
    EXPECT_EQ(controller->ownLink().kind, LinkKind::unknown) << "the cancelled run's link is dropped";
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(server.requests("GET", "/api/info"), 0) << "the cancelled run went no further";
}

// The controller goes away while its run waits at each of its steps; the run then ends
// without touching it (ASan checks the rest).
TEST_F(ClientControllerTest, DestroyedMidRunEndsCleanly)
{
    enum class Stage { probe, info, measurement, historyWrite };
    for (const Stage stage : {Stage::probe, Stage::info, Stage::measurement, Stage::historyWrite}) {
        SCOPED_TRACE(int(stage));
        if (!controller) SetUp();
        FakeHttpServer server([&](const FakeRequest &r) {
            if (stage == Stage::info && r.path == "/api/info") {
                FakeReply silent;
                silent.silent = true;
                return silent;
            }
            return protocolWithInfo(r);
        });
        Gate gate;
        probe.gate = stage == Stage::probe ? &gate : nullptr;
        identityGate = stage == Stage::historyWrite ? &gate : nullptr;
        controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), server.port()});
        auto running = controller->runTest();
        switch (stage) {
        case Stage::probe: break;
        case Stage::info:
            ASSERT_TRUE(waitUntil([&] { return server.requests("GET", "/api/info") == 1; }, 5s));
            break;
        case Stage::measurement:
            ASSERT_TRUE(waitUntil([&] { return controller->reportPhase() == TestPhase::download; }, 10s));
            break;
        case Stage::historyWrite:
            ASSERT_TRUE(waitUntil([&] { return controller->pendingHistoryWrites() == 1; }, 10s));
            break;
        }
        controller.reset();
        Q_EMIT gate.opened();
        const ClientController::RunOutcome outcome = runTask(std::move(running));
        if (stage == Stage::historyWrite) {
            EXPECT_TRUE(outcome.stored) << "a finished measurement is still kept";
            EXPECT_EQ(runTask(history.allEntries()).size(), 1);
        } else {
            EXPECT_TRUE(outcome.cancelled());
        }
        probe.gate = nullptr;
        identityGate = nullptr;
    }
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
    ASSERT_TRUE(waitUntil([&] { return silent.requests("GET", "/api/info") == 1; }, 5s));
    controller->cancelTest();
    EXPECT_EQ(controller->phase(), ClientController::Phase::Browsing);
    EXPECT_TRUE(runTask(std::move(running)).cancelled()); // the late time-out changes nothing
    EXPECT_EQ(controller->phase(), ClientController::Phase::Browsing);
    EXPECT_FALSE(controller->errorMessage().has_value());
}

#include "client_controller_test.moc"
