// The internet pages' states: which view the test page shows and what it says while a test
// runs or after it failed, the one hand-over to the result, and every card of the result
// page, from facts and over a real controller.
#include "core/errors.h"
#include "core/norvalin_theme.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "internet/internet_copy.h"
#include "internet/internet_result_screen.h"
#include "internet/internet_runner.h"
#include "internet/internet_test_screen.h"
#include "support/async.h"
#include "support/fake_http_server.h"
#include "support/memory_preferences.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

using UiPhase = InternetController::UiPhase;
using View = InternetTestScreenState::View;

InternetLiveFacts live(UiPhase phase, double fraction = 0, std::optional<InternetPhase> enginePhase = std::nullopt)
{
    InternetLiveFacts facts;
    facts.agreed = true;
    facts.uiPhase = phase;
    facts.fraction = fraction;
    facts.phase = enginePhase;
    facts.downloadMbps = 240.25;
    facts.uploadMbps = 38.5;
    return facts;
}

TEST(InternetTestScreenState, ViewLabelAndGaugeFollowTheFacts)
{
    struct Case {
        const char *what;
        InternetLiveFacts facts;
        View view;
        QString label;
        double gauge;
    };
    InternetLiveFacts notAgreed = live(UiPhase::running, 0.3, InternetPhase::download);
    notAgreed.agreed = false;
    const Case cases[] = {
        {"notice before anything else", notAgreed, View::Notice, QStringLiteral("Download"), 240.25},
        {"idle", live(UiPhase::idle), View::Start, QStringLiteral("Ping"), 240.25},
        {"error", live(UiPhase::error), View::Error, QStringLiteral("Ping"), 240.25},
        {"ping", live(UiPhase::running, 0.09, InternetPhase::ping), View::Running, QStringLiteral("Ping"), 240.25},
        {"download", live(UiPhase::running, 0.1, InternetPhase::download), View::Running, QStringLiteral("Download"), 240.25},
        // Label and gauge go by the engine's phase, not by where the fraction stands.
        {"end of the download", live(UiPhase::running, 0.55, InternetPhase::download), View::Running,
         QStringLiteral("Download"), 240.25},
        {"upload", live(UiPhase::running, 0.8, InternetPhase::upload), View::Running, QStringLiteral("Upload"), 38.5},
        {"result keeps running view", live(UiPhase::result, 1.0, InternetPhase::done), View::Running,
         QStringLiteral("Upload"), 240.25},
        {"fraction past the end", live(UiPhase::running, 7, InternetPhase::upload), View::Running, QStringLiteral("Upload"),
         38.5},
    };
    InternetTestScreenState state;
    for (const Case &c : cases) {
        state.setFacts(c.facts);
        EXPECT_EQ(state.view(), c.view) << c.what;
        EXPECT_EQ(state.phaseLabel(), c.label) << c.what;
        EXPECT_EQ(state.gaugeValue(), c.gauge) << c.what;
        EXPECT_EQ(state.rateText(), QString::number(c.gauge, 'f', 1) + QStringLiteral(" Mbps")) << c.what;
        EXPECT_GE(state.progress(), 0.0);
        EXPECT_LE(state.progress(), 1.0);
    }
}

TEST(InternetTestScreenState, PingLineAndErrorTexts)
{
    InternetTestScreenState state;
    InternetLiveFacts facts = live(UiPhase::running, 0.05, InternetPhase::ping);
    state.setFacts(facts);
    EXPECT_EQ(state.pingLine(), QString()) << "no ping measured yet";
    facts.pingMs = 12.34;
    state.setFacts(facts);
    EXPECT_EQ(state.pingLine(), QStringLiteral("Ping 12\u00a0ms · jitter —"));
    facts.jitterMs = 0.456;
    state.setFacts(facts);
    EXPECT_EQ(state.pingLine(), QStringLiteral("Ping 12\u00a0ms · jitter 0.46\u00a0ms"));

    facts = live(UiPhase::error);
    state.setFacts(facts);
    EXPECT_EQ(state.failedDuring(), QString());
    EXPECT_EQ(state.errorText(), QStringLiteral("Something went wrong."));
    facts.error = QStringLiteral("TimeoutException: stalled");
    facts.failedPhase = InternetPhase::upload;
    state.setFacts(facts);
    EXPECT_EQ(state.failedDuring(), QStringLiteral("Failed during: upload"));
    EXPECT_EQ(state.errorText(), QStringLiteral("TimeoutException: stalled"));
    // The engine's failure is worded by its code, not by its text.
    facts.error = QStringLiteral("SocketException: Connection failed (OS Error: Verbindungsaufbau abgelehnt, errno = 111)");
    facts.failure = std::make_exception_ptr(Error::fromErrno(QStringLiteral("Connection failed"), ECONNREFUSED));
    state.setFacts(facts);
    EXPECT_EQ(state.errorText(), QStringLiteral("Nothing answered at that address. Check the other device is still on "
                                                "its Start Server screen, and that both devices are on the same Wi-Fi."));
}

// Over a real controller against a plain HTTP stand-in of the service.
FakeReply serviceReply(const FakeRequest &request)
{
    if (request.path == "/__down") return FakeReply::stream(request.query.mid(6).toLongLong());
    FakeReply reply;
    reply.headers.emplace_back("cf-meta-upload-bytes", "65536");
    return reply;
}

struct UnknownLink : LinkProbe {
    QCoro::Task<LinkInfo> current() const override { co_return LinkInfo::unknownLink(); }
};

class InternetScreensOverController : public ::testing::Test {
protected:
    InternetScreensOverController()
    {
        InternetController::Collaborators deps;
        deps.settings = &settings;
        deps.history = &history;
        const QString base = server.baseUrl();
        deps.engine = [this, base](const InternetTestConsent &consent) {
            InternetRunnerSettings s;
            s.service.baseUrl = serviceAt.value_or(base);
            s.streams = 2;
            s.downloadWindow = s.uploadWindow = 200ms;
            s.grace = 50ms;
            s.pingCount = 3;
            s.sampleInterval = 20ms;
            s.stallTimeout = 2s;
            return std::make_unique<InternetSpeedTestRunner>(consent, s);
        };
        deps.networkType = []() -> QCoro::Task<QString> { co_return QStringLiteral("ethernet"); };
        deps.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        deps.linkProbe = &link;
        deps.trace = []() -> QCoro::Task<std::optional<CloudflareTrace>> {
            co_return CloudflareTrace{std::nullopt, QStringLiteral("TST")};
        };
        controller = std::make_unique<InternetController>(std::move(deps));
    }
    ~InternetScreensOverController() override
    {
        EXPECT_TRUE(waitUntil([&] { return !controller->hasActiveWork() && controller->pendingFinishes() == 0; }));
    }

    QTemporaryDir dir;
    HistoryStore history{dir.filePath(QStringLiteral("h.db"))};
    SettingsService settings{std::make_unique<MemoryPreferences>()};
    FakeHttpServer server{&serviceReply};
    std::optional<QString> serviceAt; // where the engine measures instead of the stand-in
    UnknownLink link;
    std::unique_ptr<InternetController> controller;
};

TEST_F(InternetScreensOverController, AgreeingStartsAndTheResultIsHandedOverOnce)
{
    InternetTestScreenState test;
    test.setController(controller.get());
    test.setSettings(&settings);
    QSignalSpy handOvers(&test, &InternetTestScreenState::handOverRequested);
    EXPECT_EQ(test.view(), View::Notice);
    EXPECT_TRUE(test.noticeParagraphs().first().contains(QStringLiteral(" at speed.cloudflare.com.")));

    test.accept();
    ASSERT_TRUE(waitUntil([&] { return test.view() == View::Start; }));
    EXPECT_EQ(server.connections(), 0) << "agreeing alone sends nothing";

    InternetResultScreenState result;
    result.setController(controller.get());
    // What the result page says right after the hand-over.
    QString firstPending;
    QObject::connect(controller.get(), &InternetController::changed, &result, [&] {
        if (result.hasResult() && firstPending.isEmpty()) firstPending = result.assessed() ? QStringLiteral("assessed") : result.pendingText();
    });
    test.start();
    ASSERT_TRUE(waitUntil([&] { return controller->uiPhase() == UiPhase::result; }, 20s))
        << test.errorText().toStdString();
    EXPECT_EQ(handOvers.count(), 1);
    EXPECT_EQ(firstPending, QStringLiteral("Checking for a LAN result to compare…"));

    // The finishing notifies again (trace, assessment): still one hand-over.
    ASSERT_TRUE(waitUntil([&] { return !controller->finalizing(); }, 10s));
    EXPECT_EQ(handOvers.count(), 1);
    EXPECT_TRUE(result.assessed());
    EXPECT_EQ(result.verdictName(), QStringLiteral("unknown")) << "no network identity, no reference";
    EXPECT_TRUE(result.offersLanTest());
    EXPECT_EQ(result.causeNote(), QString());
    EXPECT_EQ(result.matchNote(), QString());
    EXPECT_EQ(result.contextLine(), QStringLiteral("Cloudflare edge TST"));
    EXPECT_FALSE(result.detailLines().filter(QStringLiteral("Network match key")).size());
    EXPECT_EQ(result.detailLines().last(), QStringLiteral("Connection type: ethernet"));

    // A new page over the same controller hands over at once, once.
    InternetTestScreenState again;
    QSignalSpy againSpy(&again, &InternetTestScreenState::handOverRequested);
    again.setSettings(&settings);
    again.setController(controller.get());
    EXPECT_EQ(againSpy.count(), 1);
    EXPECT_TRUE(again.handedOver());

    // "Test Again" resets: the next test page shows its start view.
    result.reset();
    EXPECT_FALSE(result.hasResult());
    EXPECT_EQ(test.view(), View::Start);
}

TEST_F(InternetScreensOverController, ARefusedRunShowsTheErrorWithoutAPhase)
{
    InternetTestScreenState test;
    test.setController(controller.get());
    test.setSettings(&settings);
    test.start(); // refused: no agreement
    EXPECT_EQ(controller->uiPhase(), UiPhase::error);
    EXPECT_EQ(test.view(), View::Notice) << "the notice goes before the error";
    runTask(settings.acceptInternetTestDisclosure());
    EXPECT_EQ(test.view(), View::Error);
    EXPECT_EQ(test.failedDuring(), QString());
    EXPECT_EQ(test.errorText(), InternetController::kNoConsentText);
    EXPECT_EQ(server.connections(), 0);
    test.back();
    EXPECT_EQ(test.view(), View::Start);
}

TEST_F(InternetScreensOverController, AnEngineFailureIsShownAsASentence)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    serviceAt = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close(); // nothing answers there: every connection is refused
    runTask(settings.acceptInternetTestDisclosure());
    InternetTestScreenState test;
    test.setController(controller.get());
    test.setSettings(&settings);
    test.start();
    ASSERT_TRUE(waitUntil([&] { return controller->uiPhase() == UiPhase::error; }, 20s));
    EXPECT_EQ(test.view(), View::Error);
    EXPECT_EQ(test.failedDuring(), QStringLiteral("Failed during: ping"));
    EXPECT_EQ(test.errorText(), QStringLiteral("Nothing answered at that address. Check the other device is still on "
                                               "its Start Server screen, and that both devices are on the same Wi-Fi."));
    // The engine's own text stays with the controller, for the command line.
    ASSERT_TRUE(controller->error());
    EXPECT_TRUE(controller->error()->startsWith(QStringLiteral("SocketException: Connection failed")))
        << controller->error()->toStdString();
}

// The result page from facts.
InternetTestResult resultWith(LatencyUnderLoadSummary summary)
{
    InternetTestResult r;
    r.downloadMbps = 312.46;
    r.uploadMbps = 41.04;
    r.pingMs = 9.87;
    r.jitterMs = std::nullopt;
    r.latencyUnderLoad = summary;
    r.elapsed = 23456ms;
    return r;
}

TEST(InternetResultScreenState, BottleneckCardByVerdict)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto assessment = [&](BottleneckCase verdict, std::optional<QString> lanType) {
        BottleneckAssessment a;
        a.verdict = verdict;
        a.internetMbps = 312.46;
        if (verdict != BottleneckCase::unknown) {
            a.lanMbps = 600;
            a.lanMeasuredAt = now.addSecs(-2 * 3600);
            a.lanNetworkType = lanType;
        }
        return a;
    };
    struct Case {
        BottleneckCase verdict;
        std::optional<QString> lanType;
        bool decided, cause, wireless;
    };
    const Case cases[] = {
        {BottleneckCase::internetLimited, QStringLiteral("wifi"), true, true, true},
        {BottleneckCase::lanLimited, QStringLiteral("ethernet"), true, true, false},
        {BottleneckCase::balanced, QStringLiteral("wifi"), true, false, true},
        {BottleneckCase::unknown, std::nullopt, false, false, false},
    };
    InternetResultScreenState state;
    state.setNow(now);
    for (const Case &c : cases) {
        InternetResultFacts facts;
        facts.result = resultWith({});
        facts.assessment = assessment(c.verdict, c.lanType);
        state.setFacts(facts);
        const std::string name = bottleneckCaseName(c.verdict).toStdString();
        EXPECT_EQ(state.decided(), c.decided) << name;
        EXPECT_EQ(state.sentence(), facts.assessment->sentence()) << name;
        EXPECT_EQ(state.causeNote().isEmpty(), !c.cause) << name;
        EXPECT_EQ(state.wirelessNote().isEmpty(), !c.wireless) << name;
        EXPECT_EQ(state.matchNote().isEmpty(), !c.decided) << name;
        EXPECT_EQ(state.offersLanTest(), !c.decided) << name;
        if (c.decided) {
            EXPECT_EQ(state.evidence(), QStringLiteral("Compared with your best recent LAN test on this network (2h ago): "
                                                       "600.0 Mbps across the LAN against 312.5 Mbps from the internet."))
                << name;
        } else {
            EXPECT_TRUE(state.evidence().startsWith(QStringLiteral("A LAN test measures device-to-device speed"))) << name;
        }
    }
    // Before the finishing is done.
    InternetResultFacts pending;
    pending.result = resultWith({});
    state.setFacts(pending);
    EXPECT_FALSE(state.assessed());
    EXPECT_FALSE(state.offersLanTest());
    EXPECT_EQ(state.pendingText(), QStringLiteral("Comparing…"));
}

TEST(InternetResultScreenState, LatencyUnderLoadCard)
{
    struct Case {
        const char *what;
        LatencyUnderLoadSummary summary;
        QString letter, headline, breakdown;
        QColor color;
    };
    const ThemeColors &t = norvalinTheme();
    const Case cases[] = {
        {"not measured", {}, QStringLiteral("—"), QStringLiteral("Latency under load was not measured on this run."),
         QString(), t.unrated},
        {"bloat not a number",
         {10.0, std::nullopt, std::nullopt, std::nan(""), std::nullopt, std::nullopt},
         QStringLiteral("—"), QStringLiteral("Latency under load was not measured on this run."),
         QStringLiteral("Idle 10\u00a0ms"), t.unrated},
        {"rose while downloading",
         {12.0, 54.5, 20.0, 42.5, LoadPhase::download, BufferbloatGrade::b},
         QStringLiteral("B"), QStringLiteral("Latency rose by 43\u00a0ms while downloading."),
         QStringLiteral("Idle 12\u00a0ms · Download 55\u00a0ms · Upload 20\u00a0ms"), t.primary},
        {"nothing added while uploading",
         {12.0, std::nullopt, 12.0, 0.0, LoadPhase::upload, BufferbloatGrade::a},
         QStringLiteral("A"),
         QStringLiteral("No added latency while uploading — your connection stayed as responsive under load as it was "
                        "when idle."),
         QStringLiteral("Idle 12\u00a0ms · Upload 12\u00a0ms"), t.primary},
        {"below idle, no loaded phase",
         {12.0, std::nullopt, std::nullopt, -3.0, std::nullopt, BufferbloatGrade::a},
         QStringLiteral("A"),
         QStringLiteral("No added latency — your connection stayed as responsive under load as it was when idle."),
         QStringLiteral("Idle 12\u00a0ms"), t.primary},
        {"broken", {10.0, 400.0, 30.0, 390.0, LoadPhase::download, BufferbloatGrade::f}, QStringLiteral("F"),
         QStringLiteral("Latency rose by 390\u00a0ms while downloading."),
         QStringLiteral("Idle 10\u00a0ms · Download 400\u00a0ms · Upload 30\u00a0ms"), t.secondary},
    };
    InternetResultScreenState state;
    for (const Case &c : cases) {
        InternetResultFacts facts;
        facts.result = resultWith(c.summary);
        state.setFacts(facts);
        EXPECT_EQ(state.gradeLetter(), c.letter) << c.what;
        EXPECT_EQ(state.gradeColor(), c.color) << c.what;
        EXPECT_EQ(state.headline(), c.headline) << c.what;
        EXPECT_EQ(state.breakdown(), c.breakdown) << c.what;
        EXPECT_EQ(state.gradeDescription().isEmpty(), !c.summary.grade) << c.what;
    }
    EXPECT_EQ(state.gradeDescription(), QStringLiteral("Real-time use is effectively broken while the link is busy."));
    EXPECT_EQ(state.responsiveness(), QStringLiteral("Responsiveness: 150 round trips per minute under load"));
    // Figures: an absent jitter is the dash.
    EXPECT_EQ(state.downloadText(), QStringLiteral("312.5\u00a0Mbps"));
    EXPECT_EQ(state.pingText(), QStringLiteral("9.9\u00a0ms"));
    EXPECT_EQ(state.jitterText(), QStringLiteral("—"));
}

TEST(InternetResultScreenState, GradeOutlines)
{
    const ThemeColors &t = norvalinTheme();
    const struct { const char *letter; QColor color; } cases[] = {
        {"A", t.primary}, {"B", t.primary}, {"C", t.secondary}, {"D", t.secondary}, {"F", t.secondary}, {"—", t.unrated},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gradeColor(QString::fromUtf8(c.letter)), c.color) << c.letter;
    }
}

TEST(InternetResultScreenState, ContextAndDetails)
{
    struct TraceCase {
        std::optional<CloudflareTrace> trace;
        QString line;
        bool note;
    };
    const TraceCase traces[] = {
        {std::nullopt, QStringLiteral("Public IP unavailable for this run."), false},
        {CloudflareTrace{}, QStringLiteral("Public IP unavailable for this run."), false},
        {CloudflareTrace{std::nullopt, QStringLiteral("FRA")}, QStringLiteral("Cloudflare edge FRA"), true},
        {CloudflareTrace{QStringLiteral("203.0.113.9"), QStringLiteral("FRA")},
         QStringLiteral("Public IP 203.0.113.9 · Cloudflare edge FRA"), true},
    };
    InternetResultScreenState state;
    for (const TraceCase &c : traces) {
        InternetResultFacts facts;
        facts.result = resultWith({});
        facts.trace = c.trace;
        state.setFacts(facts);
        EXPECT_EQ(state.contextLine(), c.line);
        EXPECT_EQ(state.contextNote().isEmpty(), !c.note) << c.line.toStdString();
    }

    InternetTestResult full = resultWith({});
    full.cfL4Download = CfL4Info{8.5, 9.0, 1000, 3, std::nullopt};
    full.cfL4Upload = CfL4Info{11.0, std::nullopt, 500, std::nullopt, 7};
    full.uploadAccountingRatio = 1.0214;
    EXPECT_EQ(measurementDetailLines(full, QStringLiteral("wifi"), QStringLiteral("192.168.1.0/24")),
              (QStringList{QStringLiteral("Run time: 23.5 s"), QStringLiteral("Edge min RTT (download): 8.5\u00a0ms"),
                           QStringLiteral("Edge min RTT (upload): 11\u00a0ms"),
                           QStringLiteral("Edge-reported lost packets (download): 3"),
                           QStringLiteral("Edge-reported retransmits (upload): 7"),
                           QStringLiteral("Upload accounting (ours ÷ Cloudflare's): 1.021"),
                           QStringLiteral("Network match key: 192.168.1.0/24"), QStringLiteral("Connection type: wifi")}));
    EXPECT_EQ(measurementDetailLines(resultWith({}), QStringLiteral("unknown"), std::nullopt),
              (QStringList{QStringLiteral("Run time: 23.5 s"), QStringLiteral("Connection type: unknown")}));
}

} // namespace
