// The internet test's controller: the agreement it needs, a whole run to the stored row,
// the runs and finishings that reset overtakes, and the comparison with LAN results.
#include "core/settings_service.h"
#include "history/history_store.h"
#include "internet/internet_controller.h"
#include "internet/internet_recording.h"
#include "internet/internet_runner.h"
#include "support/async.h"
#include "support/fake_http_server.h"
#include "support/memory_preferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

FakeReply serviceReply(const FakeRequest &request)
{
    if (request.path == "/__down") {
        return FakeReply::stream(request.query.mid(6).toLongLong());
    }
    FakeReply reply;
    reply.headers.emplace_back("cf-meta-upload-bytes", "65536");
    return reply;
}

struct WifiLink : LinkProbe {
    QCoro::Task<LinkInfo> current() const override
    {
        LinkInfo link;
        link.kind = LinkKind::wifi;
        co_return link;
    }
};

class InternetControllerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    HistoryStore history{dir.filePath(QStringLiteral("h.db"))};
    SettingsService settings{std::make_unique<MemoryPreferences>()};
    FakeHttpServer server{&serviceReply};
    WifiLink link;
    bool holdTrace = false;
    int traceCalls = 0;
    std::unique_ptr<InternetController> controller;

    void SetUp() override
    {
        InternetController::Collaborators deps;
        deps.settings = &settings;
        deps.history = &history;
        const QString base = server.baseUrl();
        deps.engine = [base](const InternetTestConsent &consent) {
            InternetRunnerSettings s;
            s.service.baseUrl = base;
            s.streams = 2;
            s.downloadWindow = s.uploadWindow = 300ms;
            s.grace = 100ms;
            s.pingCount = 3;
            s.sampleInterval = 20ms;
            s.stallTimeout = 2s;
            return std::make_unique<InternetSpeedTestRunner>(consent, s);
        };
        deps.networkType = []() -> QCoro::Task<QString> { co_return QStringLiteral("wifi"); };
        deps.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("net-1"); };
        deps.linkProbe = &link;
        deps.trace = [this]() -> QCoro::Task<std::optional<CloudflareTrace>> { return trace(this); };
        controller = std::make_unique<InternetController>(std::move(deps));
    }

    static QCoro::Task<std::optional<CloudflareTrace>> trace(InternetControllerTest *self)
    {
        ++self->traceCalls;
        while (self->holdTrace) {
            co_await QCoro::sleepFor(5ms);
        }
        co_return CloudflareTrace{QStringLiteral("203.0.113.9"), QStringLiteral("TST")};
    }

    void TearDown() override
    {
        // The runs' last workers and sampling loops end a moment after their run.
        EXPECT_TRUE(waitUntil([&] { return !controller->hasActiveWork(); }));
    }

    void agree() { runTask(settings.acceptInternetTestDisclosure()); }
    int storedRows() { return int(runTask(history.internetEntries()).size()); }
    void waitForFinishes() { ASSERT_TRUE(waitUntil([&] { return controller->pendingFinishes() == 0; })); }
};

TEST_F(InternetControllerTest, WithoutTheAgreementNothingIsSent)
{
    int notifications = 0;
    QObject::connect(controller.get(), &InternetController::changed, [&] { ++notifications; });
    runTask(controller->run());
    EXPECT_EQ(controller->uiPhase(), InternetController::UiPhase::error);
    EXPECT_EQ(controller->error(), InternetController::kNoConsentText);
    EXPECT_FALSE(controller->failedPhase());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(server.connections(), 0);

    // Withdrawn after a run: asked again, still nothing sent.
    agree();
    runTask(settings.revokeInternetTestDisclosure());
    runTask(controller->run());
    EXPECT_EQ(controller->error(), InternetController::kNoConsentText);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(InternetControllerTest, AResultIsFinishedAndStoredOnce)
{
    agree();
    bool ranTwice = false;
    auto first = [&]() -> QCoro::Task<void> {
        auto running = controller->run();
        // A second run while one runs does nothing.
        co_await controller->run();
        ranTwice = controller->uiPhase() != InternetController::UiPhase::running;
        co_await std::move(running);
    };
    runTask(first());
    EXPECT_FALSE(ranTwice);
    ASSERT_EQ(controller->uiPhase(), InternetController::UiPhase::result) << controller->error().value_or(QString()).toStdString();
    waitForFinishes();
    EXPECT_FALSE(controller->finalizing());
    EXPECT_TRUE(controller->stored());
    ASSERT_TRUE(controller->assessment());
    EXPECT_EQ(controller->assessment()->verdict, BottleneckCase::unknown); // no LAN result yet
    EXPECT_EQ(controller->trace()->colo, QStringLiteral("TST"));
    EXPECT_EQ(controller->networkType(), QStringLiteral("wifi"));
    EXPECT_EQ(controller->link().kind, LinkKind::wifi);

    const QList<InternetHistoryEntry> rows = runTask(history.internetEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].dlMbps, controller->result()->downloadMbps);
    EXPECT_EQ(rows[0].networkId, QStringLiteral("net-1"));
    EXPECT_EQ(rows[0].grade.has_value(), controller->result()->latencyUnderLoad.grade.has_value());
    EXPECT_EQ(rows[0].link.kind, LinkKind::wifi);
}

TEST_F(InternetControllerTest, AResultThatCannotBeStoredStaysOnScreenAndSaysSo)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("h.db"))); // a folder where the database goes
    agree();
    runTask(controller->run());
    waitForFinishes();
    EXPECT_EQ(controller->uiPhase(), InternetController::UiPhase::result);
    EXPECT_TRUE(controller->result());
    EXPECT_FALSE(controller->finalizing());
    EXPECT_TRUE(controller->assessment());
    EXPECT_FALSE(controller->stored());
}

TEST_F(InternetControllerTest, ResetDuringTheFinishingDecidesWhetherTheResultIsStored)
{
    agree();
    // Before the trace arrives: nothing stored, nothing set.
    holdTrace = true;
    runTask(controller->run());
    ASSERT_TRUE(controller->finalizing());
    ASSERT_TRUE(waitUntil([&] { return traceCalls == 1; }));
    controller->reset();
    holdTrace = false;
    waitForFinishes();
    EXPECT_EQ(controller->uiPhase(), InternetController::UiPhase::idle);
    EXPECT_FALSE(controller->assessment() || controller->trace() || controller->result());
    EXPECT_EQ(storedRows(), 0);

    // After it: the row is written, but no assessment is set afterwards.
    runTask(controller->run());
    ASSERT_TRUE(waitUntil([&] { return controller->trace().has_value(); }));
    controller->reset();
    waitForFinishes();
    EXPECT_FALSE(controller->assessment());
    EXPECT_EQ(storedRows(), 1);
}

TEST(InternetRecording, TheRowKeepsWhatTheResultAndTheRunKnow)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("h.db")));
    LinkInfo wifi;
    wifi.kind = LinkKind::wifi;
    InternetTestResult graded;
    graded.downloadMbps = 95.5;
    graded.uploadMbps = 20.25;
    graded.pingMs = 12.5;
    graded.jitterMs = 0.0; // measured as none at all, which is not unknown
    graded.latencyUnderLoad.bloat = 61.0;
    graded.latencyUnderLoad.grade = BufferbloatGrade::c;
    InternetTestResult bare = graded;
    bare.jitterMs.reset();
    bare.latencyUnderLoad.bloat.reset();
    bare.latencyUnderLoad.grade.reset();
    // Oldest first; the store hands the rows back newest first.
    runTask(recordInternetRun(store, graded, {RecordedNetwork{QStringLiteral("wifi"), QStringLiteral("net-1")}, wifi}));
    runTask(recordInternetRun(store, bare, {}));

    const QList<InternetHistoryEntry> rows = runTask(store.internetEntries());
    ASSERT_EQ(rows.size(), 2);
    const InternetHistoryEntry &full = rows[1];
    EXPECT_EQ(std::tuple(full.dlMbps, full.ulMbps, full.pingMs, full.jitterMs), std::tuple(95.5, 20.25, 12.5, 0.0));
    EXPECT_EQ(full.bloatMs, 61.0) << "the bloat of the latency under load";
    EXPECT_EQ(full.grade, QStringLiteral("C"));
    EXPECT_EQ(std::tuple(full.networkType, full.networkId), std::tuple(QStringLiteral("wifi"), QStringLiteral("net-1")));
    EXPECT_EQ(full.link.kind, LinkKind::wifi);
    const InternetHistoryEntry &least = rows[0];
    EXPECT_FALSE(least.jitterMs) << "unknown jitter stays unknown";
    EXPECT_FALSE(least.bloatMs || least.grade);
    EXPECT_EQ(least.networkType, QStringLiteral("unknown"));
    EXPECT_FALSE(least.networkId);
    EXPECT_EQ(least.link, LinkInfo::unknownLink());
}

HistoryEntry lanEntry(double dl, QDateTime at, QString type = QStringLiteral("wifi"), bool sameHost = false,
                      std::optional<QString> id = QStringLiteral("net-1"))
{
    HistoryEntry e;
    e.dlMbps = dl;
    e.createdAt = at;
    e.networkType = type;
    e.networkId = id;
    e.sameHost = sameHost;
    return e;
}

TEST(Bottleneck, VerdictsReferencesAndWords)
{
    const struct { double internet, lan; BottleneckCase verdict; } verdicts[] = {
        {80, 100, BottleneckCase::balanced},  {100, 80, BottleneckCase::balanced},
        {50, 100, BottleneckCase::internetLimited}, {100, 50, BottleneckCase::lanLimited},
        {0, 100, BottleneckCase::unknown},    {100, std::numeric_limits<double>::quiet_NaN(), BottleneckCase::unknown},
    };
    for (const auto &v : verdicts) {
        EXPECT_EQ(bottleneckVerdict(v.internet, v.lan), v.verdict) << v.internet << " vs " << v.lan;
    }

    const QDateTime now = QDateTime::currentDateTime();
    // Only the newest-first list's usable entries count: not older than a day, not this
    // device, same connection type and network.
    const QList<HistoryEntry> entries = {
        lanEntry(900, now.addSecs(-25 * 3600)),
        lanEntry(800, now.addSecs(-60), QStringLiteral("wifi"), true),
        lanEntry(700, now.addSecs(-60), QStringLiteral("ethernet")),
        lanEntry(600, now.addSecs(-60), QStringLiteral("wifi"), false, QStringLiteral("net-2")),
        lanEntry(100, now.addSecs(-120)),
        lanEntry(100, now.addSecs(-3600)),
    };
    const BottleneckAssessment a = assessBottleneck(entries, QStringLiteral("net-1"), QStringLiteral("wifi"), now, 50);
    EXPECT_EQ(a.verdict, BottleneckCase::internetLimited);
    EXPECT_EQ(a.lanMbps, 100.0);
    EXPECT_EQ(a.lanMeasuredAt, now.addSecs(-120)); // the newer of the tie
    EXPECT_TRUE(a.lanReferenceWasWireless());
    EXPECT_EQ(a.sentence(), QStringLiteral("Your Wi-Fi isn't the limit — your internet connection is."));
    EXPECT_TRUE(a.causeNote()->startsWith(QStringLiteral("This shows where the limit is, not why. A plan ceiling")));
    EXPECT_EQ(bottleneckEvidence(a, now), QStringLiteral("Compared with your best recent LAN test on this network "
                                                         "(2m ago): 100.0 Mbps across the LAN against 50.0 Mbps "
                                                         "from the internet."));

    const BottleneckAssessment none = assessBottleneck(entries, std::nullopt, QStringLiteral("wifi"), now, 50);
    EXPECT_EQ(none.verdict, BottleneckCase::unknown);
    EXPECT_EQ(none.sentence(), QStringLiteral("No recent LAN result on this network, so the limiting side is unknown "
                                              "— run a LAN test to find out."));
    EXPECT_FALSE(none.causeNote());
    EXPECT_TRUE(bottleneckEvidence(none).startsWith(QStringLiteral("A LAN test measures device-to-device speed")));

    EXPECT_EQ(bottleneckSentence(BottleneckCase::lanLimited, QStringLiteral("cellular")),
              QStringLiteral("Your internet connection is faster than your local network is carrying — the limit is "
                             "inside your own network."));
    EXPECT_EQ(bottleneckSentence(BottleneckCase::balanced, QStringLiteral("ethernet")),
              QStringLiteral("Both sides are similar — neither your wired network nor your internet connection stands "
                             "out as the limit."));
}

} // namespace
