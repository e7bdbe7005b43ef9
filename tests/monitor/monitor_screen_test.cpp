// The monitor page's state over a fake engine and a delay the test releases: the checks of
// the LAN target, the refused agreement, the live texts after each run, a failed run, and
// Stop, which keeps the last snapshot and unlocks the choices.
#include "core/settings_service.h"
#include "monitor/monitor_screen.h"
#include "support/async.h"
#include "support/memory_preferences.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// What the fake engine answers, run after run: a download figure or an error text.
struct Engine {
    std::deque<MonitorSample> answers;
    QList<MonitorTarget> runs;
    int cancels = 0;
    int built = 0;
    bool consentGiven = false;
    MonitorEngineOptions options; // of the latest session
    bool delayReleased = false; // lets the scheduler's wait end once
    std::shared_ptr<bool> cancelled; // the latest session's engine was cancelled
    int inFlight = 0; // runs and waits of any session that have not ended yet
};

// Counts a run or a wait of the fake while it lasts.
struct InFlight {
    explicit InFlight(Engine &e) : engine(e) { ++engine.inFlight; }
    ~InFlight() { --engine.inFlight; }
    Engine &engine;
};

MonitorSample measured(double down, double up, double ping)
{
    MonitorSample s;
    s.downloadMbps = down;
    s.uploadMbps = up;
    s.pingMs = ping;
    return s;
}

MonitorSample failedWith(QString error)
{
    MonitorSample s;
    s.error = std::move(error);
    return s;
}

QCoro::Task<MonitorSample> answer(std::shared_ptr<Engine> e, MonitorTarget target)
{
    InFlight counted(*e);
    e->runs << target;
    co_await QCoro::sleepFor(1ms);
    MonitorSample s = e->answers.empty() ? measured(100, 20, 5) : e->answers.front();
    if (!e->answers.empty()) e->answers.pop_front();
    co_return s;
}

// The wait between runs: until the test releases it or the session's engine is cancelled.
QCoro::Task<void> held(std::shared_ptr<Engine> e, std::shared_ptr<bool> cancelled)
{
    InFlight counted(*e);
    while (!e->delayReleased && !*cancelled) co_await QCoro::sleepFor(1ms);
    e->delayReleased = false;
}

class MonitorScreenTest : public ::testing::Test {
protected:
    MonitorScreenTest() { configure(state); }
    // Sessions over the fake engine and the held wait for a state of the page.
    void configure(MonitorScreenState &page)
    {
        auto e = engine;
        MonitorSessionSources sources;
        sources.settings = &settings;
        sources.engine = [e](const InternetTestConsent *consent, QPointer<HistoryStore>, MonitorEngineOptions options) {
            ++e->built;
            e->consentGiven = consent != nullptr;
            e->options = std::move(options);
            auto cancelled = e->cancelled = std::make_shared<bool>(false);
            return MonitorEngine{[e](MonitorTarget t) { return answer(e, std::move(t)); }, [e, cancelled] {
                ++e->cancels;
                *cancelled = true;
            }};
        };
        sources.alerter = [] { return std::make_shared<NoopMonitorAlerter>(); };
        sources.schedulerSetup = [e](MonitorScheduler &s) {
            s.delay = [e, cancelled = e->cancelled](std::chrono::milliseconds) { return held(e, cancelled); };
        };
        sessions.make = [sources](MonitorTarget target, std::chrono::milliseconds interval, MonitorSessionOptions options) {
            return makeMonitorSession(sources, std::move(target), interval, std::move(options));
        };
        page.setSessions(&sessions);
    }
    ~MonitorScreenTest() override
    {
        state.stop();
        // A run or wait the session left ends on a later turn, and the session's loop with it;
        // on a loaded machine that can take longer than any fixed pause.
        EXPECT_TRUE(waitUntil([&] { return engine->inFlight == 0; })) << "a session's run or wait never ended";
        QTest::qWait(1);
    }

    void chooseLan(const QString &address, const QString &port)
    {
        state.setKind(MonitorScreenState::Kind::LanPeer);
        state.setAddress(address);
        state.setPort(port);
    }
    // Waits for the snapshot of run n (counted from 1).
    bool snapshotOfRun(qsizetype n)
    {
        return waitUntil([&] { return state.snapshot() && state.snapshot()->samples.size() >= n; });
    }
    // Ends the wait after the latest run: the next one begins.
    void nextRun() { engine->delayReleased = true; }

    std::shared_ptr<Engine> engine = std::make_shared<Engine>();
    SettingsService settings{std::make_unique<MemoryPreferences>()};
    MonitorSessions sessions;
    MonitorScreenState state;
};

TEST_F(MonitorScreenTest, StartChecksTheAddressAndPortFirst)
{
    struct Case {
        const char *address;
        const char *port;
        const char *addressError;
        const char *portError;
    };
    const Case cases[] = {
        {"", "52520", "Enter a host name or IP address to probe.", ""},
        {"  ", "0", "Enter a host name or IP address to probe.", "Enter a port between 1 and 65535."},
        {"192.168.1.20", "0", "", "Enter a port between 1 and 65535."},
        {"192.168.1.20", "65536", "", "Enter a port between 1 and 65535."},
        {"192.168.1.20", "", "", "Enter a port between 1 and 65535."},
    };
    for (const Case &c : cases) {
        chooseLan(QString::fromUtf8(c.address), QString::fromUtf8(c.port));
        state.start(nullptr);
        EXPECT_EQ(state.addressError(), QString::fromUtf8(c.addressError)) << c.address << " " << c.port;
        EXPECT_EQ(state.portError(), QString::fromUtf8(c.portError)) << c.address << " " << c.port;
        EXPECT_FALSE(state.running());
    }
    EXPECT_EQ(engine->built, 0) << "nothing starts with a wrong field";

    // Fixed fields clear the errors, and the session watches the trimmed host.
    chooseLan(QStringLiteral(" 192.168.1.20 "), QStringLiteral("52520"));
    state.start(nullptr);
    EXPECT_EQ(state.addressError(), QString());
    EXPECT_EQ(state.portError(), QString());
    EXPECT_TRUE(state.running());
    ASSERT_TRUE(snapshotOfRun(1));
    EXPECT_EQ(engine->runs.first(), MonitorTarget::lanPeer(QStringLiteral("192.168.1.20"), 52520));
    EXPECT_FALSE(engine->consentGiven) << "a LAN session has no internet agreement";
}

TEST_F(MonitorScreenTest, RefusedConsentStartsNothing)
{
    // No settings at all: there is no agreement to obtain.
    state.start(nullptr);
    EXPECT_TRUE(state.consentRefused());
    EXPECT_FALSE(state.running());

    // Settings without the agreement, and no window to ask in: refused as well.
    state.setSettings(&settings);
    state.start(nullptr);
    ASSERT_TRUE(waitUntil([&] { return state.consentRefused() && !state.starting(); }));
    EXPECT_FALSE(state.running());
    EXPECT_EQ(engine->built, 0);
    EXPECT_TRUE(engine->runs.isEmpty());

    // Choosing a target again hides the notice.
    state.setKind(MonitorScreenState::Kind::Internet);
    EXPECT_FALSE(state.consentRefused());

    // With the agreement on record the internet session starts with its token.
    runTask(settings.acceptInternetTestDisclosure());
    state.start(nullptr);
    ASSERT_TRUE(waitUntil([&] { return state.running(); }));
    EXPECT_FALSE(state.consentRefused());
    EXPECT_TRUE(engine->consentGiven);
    ASSERT_TRUE(snapshotOfRun(1));
    EXPECT_EQ(engine->runs.first().kind, MonitorTargetKind::internet);
}

TEST_F(MonitorScreenTest, TheConfiguredServiceAndItsAuthorityAreTheOnesMeasured)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    runTask(settings.setInternetService(QStringLiteral("https://speed.example.test:8443"), ca));
    runTask(settings.acceptInternetTestDisclosure());
    state.setSettings(&settings);
    state.start(nullptr);
    ASSERT_TRUE(snapshotOfRun(1));
    ASSERT_TRUE(engine->options.internetService);
    EXPECT_EQ(engine->options.internetService->baseUrl, QStringLiteral("https://speed.example.test:8443"));
    EXPECT_EQ(engine->options.internetService->extraCaFile, ca);
    EXPECT_EQ(engine->runs.first().detail(), QStringLiteral("speed.example.test")) << "the host the notice named";
    state.stop();

    // A setting that no longer holds starts nothing and says why.
    file.remove();
    state.start(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !state.starting(); }));
    EXPECT_FALSE(state.running());
    EXPECT_EQ(engine->built, 1);
    EXPECT_EQ(state.haltTitle(), QStringLiteral("Not started"));
    EXPECT_FALSE(state.haltText().isEmpty());
}

TEST_F(MonitorScreenTest, WithdrawingTheAgreementStopsTheSessionBeforeItsNextRun)
{
    runTask(settings.acceptInternetTestDisclosure());
    state.setSettings(&settings);
    state.start(nullptr);
    ASSERT_TRUE(snapshotOfRun(1));
    runTask(settings.revokeInternetTestDisclosure());
    nextRun();
    ASSERT_TRUE(snapshotOfRun(2));
    ASSERT_TRUE(waitUntil([&] { return !state.running(); }));
    EXPECT_EQ(engine->runs.size(), 1) << "the run after withdrawal reached no engine, so nothing was sent";
    EXPECT_EQ(state.snapshot()->samples.last().error, monitorNoConsentText());
    EXPECT_EQ(state.haltTitle(), QStringLiteral("Monitoring stopped"));
    EXPECT_TRUE(state.haltText().contains(QStringLiteral("withdrew your agreement")));
    nextRun();
    QTest::qWait(30);
    EXPECT_EQ(engine->runs.size(), 1);
}

TEST_F(MonitorScreenTest, LiveTextsFollowEachRun)
{
    engine->answers = {measured(100, 20, 4.2), measured(96.4, 19.5, 12.25), failedWith(QStringLiteral("Connection refused"))};
    chooseLan(QStringLiteral("192.168.1.20"), QStringLiteral("52520"));
    ASSERT_EQ(state.interval(), 1h) << "the default interval";
    state.start(nullptr);
    EXPECT_TRUE(state.running());
    EXPECT_FALSE(state.hasSnapshot()) << "nothing to show before the first run has ended";

    ASSERT_TRUE(snapshotOfRun(1));
    EXPECT_EQ(state.countLine(), QStringLiteral("1 run this session, every 1 hour"));
    EXPECT_EQ(state.progressLine(), QStringLiteral("Building a baseline — 7 more runs before a regression can be flagged."));
    EXPECT_EQ(state.chartValues().size(), 1);
    EXPECT_EQ(state.runs()->count(), 1);
    EXPECT_EQ(state.runs()->textAt(0), QStringLiteral("100.0 / 20.0\u00a0Mbps · 4.2\u00a0ms"));

    nextRun();
    ASSERT_TRUE(snapshotOfRun(2));
    EXPECT_EQ(state.countLine(), QStringLiteral("2 runs this session, every 1 hour"));
    EXPECT_EQ(state.chartValues(), (QList<double>{100, 96.4}));
    EXPECT_EQ(state.runs()->textAt(0), QStringLiteral("96.4 / 19.5\u00a0Mbps · 12\u00a0ms")) << "newest first";

    nextRun();
    ASSERT_TRUE(snapshotOfRun(3));
    EXPECT_EQ(state.countLine(), QStringLiteral("3 runs this session, every 1 hour")) << "failed runs count";
    EXPECT_EQ(state.progressLine(), QStringLiteral("The last run couldn't complete."));
    ASSERT_EQ(state.runs()->count(), 3);
    EXPECT_EQ(state.runs()->textAt(0), QStringLiteral("Couldn't complete — Connection refused"));
    EXPECT_TRUE(state.runs()->failedAt(0));
    EXPECT_FALSE(state.runs()->failedAt(1));
    EXPECT_EQ(state.chartValues().size(), 2) << "the chart draws measured runs only";
}

TEST_F(MonitorScreenTest, StopKeepsTheSnapshotAndUnlocksTheChoices)
{
    chooseLan(QStringLiteral("192.168.1.20"), QStringLiteral("52520"));
    state.start(nullptr);
    ASSERT_TRUE(snapshotOfRun(1));

    // Locked while running.
    state.setKind(MonitorScreenState::Kind::Internet);
    state.setIntervalIndex(0);
    EXPECT_EQ(state.kind(), MonitorScreenState::Kind::LanPeer);
    EXPECT_EQ(state.interval(), 1h);

    state.stop();
    EXPECT_FALSE(state.running());
    EXPECT_EQ(engine->cancels, 1);
    ASSERT_TRUE(state.hasSnapshot());
    EXPECT_EQ(state.countLine(), QStringLiteral("1 run this session, every 1 hour"));
    EXPECT_EQ(state.runs()->count(), 1);
    nextRun();
    QTest::qWait(30);
    EXPECT_EQ(engine->runs.size(), 1) << "no run after Stop";

    state.setIntervalIndex(0);
    EXPECT_EQ(state.interval(), 15min);
    state.setKind(MonitorScreenState::Kind::Internet);
    EXPECT_EQ(state.kind(), MonitorScreenState::Kind::Internet);

    // Starting again is a fresh session: a new engine and an empty series.
    state.setKind(MonitorScreenState::Kind::LanPeer);
    state.start(nullptr);
    EXPECT_EQ(engine->built, 2);
    EXPECT_FALSE(state.hasSnapshot());
    ASSERT_TRUE(snapshotOfRun(1));
    EXPECT_EQ(state.countLine(), QStringLiteral("1 run this session, every 15 minutes"));
}

TEST_F(MonitorScreenTest, ClosingThePageStopsTheSession)
{
    auto page = std::make_unique<MonitorScreenState>();
    configure(*page);
    page->setKind(MonitorScreenState::Kind::LanPeer);
    page->setAddress(QStringLiteral("192.168.1.20"));
    page->start(nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->snapshot().has_value(); }));
    page.reset();
    EXPECT_EQ(engine->cancels, 1);
    nextRun();
    QTest::qWait(30);
    EXPECT_EQ(engine->runs.size(), 1) << "no run once the page has gone";
}

TEST_F(MonitorScreenTest, AlertAndDataUseTexts)
{
    // The data-use line follows the kind and the newest measured run.
    EXPECT_TRUE(state.dataUseLine().startsWith(QStringLiteral("Each run moves real data to and from Cloudflare")));
    state.setKind(MonitorScreenState::Kind::LanPeer);
    EXPECT_TRUE(state.dataUseLine().startsWith(QStringLiteral("This test stays on your own network")));
    state.setKind(MonitorScreenState::Kind::Internet);

    const QDateTime now = QDateTime::currentDateTime();
    MonitorSnapshot snap;
    snap.interval = 1h;
    for (double down : {100.0, 100.0, 100.0, 100.0, 100.0, 60.0, 60.0, 60.0}) {
        MonitorSample s = measured(down, 20, 5);
        s.at = now.addSecs(-3600 * (8 - snap.samples.size()));
        snap.samples << s;
    }
    snap.samples << failedWith(QStringLiteral("Test failed"));
    snap.samples.last().at = now;
    snap.lastAlert = MonitorAlert{now.addSecs(-2 * 3600), MonitorTarget::lanPeer(QStringLiteral("192.168.1.20"), 52520), 100, 60, 3};
    state.showSnapshot(snap);
    EXPECT_EQ(state.alertTitle(), QStringLiteral("Norvalin: 192.168.1.20:52520 has slowed"));
    EXPECT_EQ(state.alertRaised(), QStringLiteral("Raised 2h ago"));
    EXPECT_EQ(state.dataUseLine(),
              QStringLiteral("About 100 MB per run at your measured speed — roughly 2.4 GB a day at this interval. "
                             "That is real data on a metered connection."))
        << "from the newest measured run (60 / 20), not the failed one";
    EXPECT_EQ(state.runs()->count(), 9);
    EXPECT_EQ(state.runs()->textAt(0), QStringLiteral("Couldn't complete — Test failed"));
}

} // namespace
