// The monitoring engine against the real LAN test server on loopback, and the internet
// target without the agreement against the private speed service.
#include "client/lan_runner.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "internet/internet_consent.h"
#include "monitor/engine_runner.h"
#include "monitor/monitor_copy.h"
#include "monitor/monitor_screen.h"
#include "protocol/server_handlers.h"
#include "server/norvalin_server.h"
#include "support/async.h"
#include "support/fake_speed_service.h"
#include "support/german_messages.h"
#include "support/memory_preferences.h"

#include <QTemporaryDir>
#include <cstring>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int portBase()
{
    static const int base = 20000 + int(::getpid() % 1000) * 6; // below the ephemeral range
    return base;
}

class EngineRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProtocolHandlers handlers;
        handlers.identitySource = [] {
            return ServerIdentity{QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("ethernet"), LinkInfo::unknownLink()};
        };
        handlers.isSameHost = [](const std::optional<QString> &) { return true; };
        handlers.onResult = [](const TestResultRecord &) {};
        server = std::make_unique<NorvalinServer>(std::move(handlers));
        server->firstPort = portBase();
        server->lastPort = portBase() + 5;
        port = runTask(server->start());
        store = std::make_unique<HistoryStore>(dir.filePath(QStringLiteral("history.db")));
    }
    void TearDown() override
    {
        store->close();
        runTask(server->stop());
    }

    MonitorEngineOptions shortOptions() const
    {
        MonitorEngineOptions options;
        options.lanEngine = [](QString baseUrl) {
            return std::make_unique<SpeedTestRunner>(std::move(baseUrl), 4, 400ms, 100ms, 3, 2s);
        };
        options.networkType = []() -> QCoro::Task<QString> { co_return QStringLiteral("ethernet"); };
        options.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.0/24"); };
        options.lanCandidates = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("192.168.1.20")}; };
        return options;
    }

    // The short options with a quick internet test against the private service.
    MonitorEngineOptions quickInternet(const FakeSpeedService &service) const
    {
        MonitorEngineOptions options = shortOptions();
        InternetRunnerSettings runner;
        runner.service = InternetService{service.baseUrl(), testTlsFiles().ca};
        runner.streams = 2;
        runner.downloadWindow = 700ms;
        runner.uploadWindow = 700ms;
        runner.grace = 200ms;
        runner.pingCount = 5;
        runner.pingPhaseLimit = 1500ms;
        runner.sampleInterval = 30ms;
        runner.stallTimeout = 3s; // generous: a loaded machine must not pass for a stall
        options.internetSettings = runner;
        return options;
    }

    // The internet agreement on record, and its token.
    const InternetTestConsent *agreed()
    {
        runTask(settings.acceptInternetTestDisclosure());
        return InternetTestConsent::granted(settings);
    }

    MonitorTarget target() const { return MonitorTarget::lanPeer(QStringLiteral("127.0.0.1"), port); }

    QTemporaryDir dir;
    SettingsService settings{std::make_unique<MemoryPreferences>()};
    std::unique_ptr<NorvalinServer> server;
    std::unique_ptr<HistoryStore> store;
    int port = 0;
};

} // namespace

TEST_F(EngineRunnerTest, ALanRunIsMeasuredAndStoredAsATestByHandOfThisDevice)
{
    const MonitorEngine engine = engineRunner(nullptr, store.get(), shortOptions());
    const QDateTime before = QDateTime::currentDateTime();
    const MonitorSample sample = runTask(engine.run(target()));
    ASSERT_TRUE(sample.isMeasured()) << sample.error.value_or(QString()).toStdString();
    EXPECT_GT(*sample.downloadMbps, 0);
    EXPECT_GT(*sample.uploadMbps, 0);
    EXPECT_TRUE(sample.pingMs && sample.jitterMs);
    EXPECT_GE(sample.at, before.addMSecs(-1));

    const QList<HistoryEntry> rows = runTask(store->allEntries());
    ASSERT_EQ(rows.size(), 1);
    const HistoryEntry &row = rows.first();
    EXPECT_EQ(row.direction, QStringLiteral("sent"));
    EXPECT_EQ(row.peerName, QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(row.peerKind, QStringLiteral("app"));
    EXPECT_EQ(row.myRole, QStringLiteral("client"));
    EXPECT_EQ(row.networkType, QStringLiteral("ethernet"));
    EXPECT_EQ(row.networkId, QStringLiteral("127.0.0.0/24"));
    // 127.0.0.1 is this device: its loopback figures must not pass for the LAN's.
    EXPECT_TRUE(row.sameHost);
    EXPECT_EQ(row.link, LinkInfo::unknownLink());
    EXPECT_DOUBLE_EQ(row.dlMbps, *sample.downloadMbps);
    EXPECT_DOUBLE_EQ(row.jitterMs, *sample.jitterMs);
}

TEST_F(EngineRunnerTest, CancelledMidRunStoresNothingAndStaysStopped)
{
    const MonitorEngine engine = engineRunner(nullptr, store.get(), shortOptions());
    auto running = [&]() -> QCoro::Task<MonitorSample> { co_return co_await engine.run(target()); };
    QTimer::singleShot(300, [&] { engine.cancel(); });
    const MonitorSample stopped = runTask(running());
    EXPECT_EQ(stopped.error, QStringLiteral("Stopped before the run finished."));
    EXPECT_EQ(runTask(engine.run(target())).error, QStringLiteral("Stopped before the run finished."));
    EXPECT_TRUE(runTask(store->allEntries()).isEmpty());
}

TEST_F(EngineRunnerTest, StoppedWhileTheRunIsBeingRecordedStoresNothing)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    const InternetTestConsent *consent = agreed();
    ASSERT_NE(consent, nullptr);

    for (const MonitorTarget &monitored : {target(), MonitorTarget::internet()}) {
        SCOPED_TRACE(monitored.label().toStdString());
        // Stop arrives while the record step looks up the network, after the figures are in.
        std::function<void()> stop;
        MonitorEngineOptions options = quickInternet(service);
        options.networkType = [&stop]() -> QCoro::Task<QString> {
            stop();
            co_return QStringLiteral("ethernet");
        };
        const MonitorEngine engine = engineRunner(consent, store.get(), options);
        stop = engine.cancel;
        const MonitorSample sample = runTask(engine.run(monitored), 60s);
        EXPECT_EQ(sample.error, QStringLiteral("Stopped before the run finished."));
        EXPECT_TRUE(runTask(store->allEntries()).isEmpty());
        EXPECT_TRUE(runTask(store->internetEntries()).isEmpty());
    }
}

TEST_F(EngineRunnerTest, WithoutAStoreRunsAreMeasuredOnly)
{
    const MonitorEngine engine = engineRunner(nullptr, nullptr, shortOptions());
    EXPECT_TRUE(runTask(engine.run(target())).isMeasured());
    EXPECT_TRUE(runTask(store->allEntries()).isEmpty());
}

// The failed run keeps the engine's text (the command line's JSON carries it) and the page
// words it by its code, whatever the locale made of the system's words.
TEST_F(EngineRunnerTest, AnUnreachablePeerIsAFailedSampleWordedByItsCode)
{
    test::GermanMessages german;
    if (!german.unavailable().empty()) GTEST_SKIP() << german.unavailable();
    const MonitorEngine engine = engineRunner(nullptr, store.get(), shortOptions());
    const int closed = port;
    runTask(server->stop());
    const MonitorSample sample = runTask(engine.run(MonitorTarget::lanPeer(QStringLiteral("127.0.0.1"), closed)));
    EXPECT_FALSE(sample.isMeasured());
    ASSERT_TRUE(sample.error);
    EXPECT_TRUE(sample.error->startsWith(QStringLiteral("SocketException: Connection failed"))) << sample.error->toStdString();
    EXPECT_TRUE(sample.error->endsWith(QStringLiteral("(OS Error: %1, errno = 111)")
                                           .arg(QString::fromLocal8Bit(std::strerror(ECONNREFUSED)))))
        << sample.error->toStdString();
    const QString refused = QStringLiteral("Nothing answered at that address. Check the other device is still on its "
                                           "Start Server screen, and that both devices are on the same Wi-Fi.");
    EXPECT_EQ(monitorFailureText(sample), refused);
    EXPECT_EQ(monitorSampleText(sample), QStringLiteral("Couldn't complete — ") + refused);
    EXPECT_TRUE(runTask(store->allEntries()).isEmpty());

    // A failure without an engine's failure behind it keeps its own text.
    MonitorSample stopped;
    stopped.error = kMonitorStoppedText;
    EXPECT_EQ(monitorFailureText(stopped), kMonitorStoppedText);
}

TEST_F(EngineRunnerTest, TheInternetIsNotAskedWithoutTheAgreement)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    MonitorEngineOptions options = shortOptions();
    options.internetService = InternetService{service.baseUrl(), testTlsFiles().ca};
    const MonitorEngine engine = engineRunner(nullptr, store.get(), options);
    const MonitorSample sample = runTask(engine.run(MonitorTarget::internet()));
    EXPECT_EQ(sample.error, QStringLiteral("This test was not run, and no data was sent. The internet test contacts "
                                           "Cloudflare, so Norvalin needs your agreement first — open Internet Speed "
                                           "from the home screen to read the notice and decide."));
    EXPECT_FALSE(sample.downloadMbps);
    QTest::qWait(50);
    EXPECT_EQ(service.connections(), 0);
    EXPECT_TRUE(runTask(store->internetEntries()).isEmpty());
}

TEST_F(EngineRunnerTest, WithTheAgreementAnInternetRunIsMeasuredAndStored)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    const InternetTestConsent *consent = agreed();
    ASSERT_NE(consent, nullptr);

    const MonitorEngine engine = engineRunner(consent, store.get(), quickInternet(service));
    const MonitorSample sample = runTask(engine.run(MonitorTarget::internet()), 60s);
    ASSERT_TRUE(sample.isMeasured()) << sample.error.value_or(QString()).toStdString();
    EXPECT_GT(service.connections(), 0);

    const QList<InternetHistoryEntry> rows = runTask(store->internetEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().dlMbps, *sample.downloadMbps);
    EXPECT_DOUBLE_EQ(rows.first().ulMbps, *sample.uploadMbps);
    EXPECT_EQ(rows.first().jitterMs, sample.jitterMs);
    EXPECT_EQ(rows.first().networkType, QStringLiteral("ethernet"));
    EXPECT_EQ(rows.first().networkId, QStringLiteral("127.0.0.0/24"));
    if (rows.first().grade) {
        EXPECT_TRUE(QStringLiteral("ABCDF").contains(*rows.first().grade));
    }
    EXPECT_TRUE(runTask(store->allEntries()).isEmpty()) << "no LAN row for an internet run";
}
