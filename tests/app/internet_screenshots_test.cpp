// Pictures of the internet pages in every state, at the window's default and minimum
// size, for a person to look at. Runs only when NORVALIN_SCREENSHOTS_DIR names a
// directory (scripts/screenshots sets it). The states are drawn from fixed facts.
#include "app_fixture.h"
#include "internet/internet_disclosure.h"
#include "internet/internet_result_screen.h"
#include "internet/internet_test_screen.h"
#include "sample_series.h"
#include "screenshot_frame.h"
#include "support/async.h"

#include <QTest>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

class InternetScreenshots : public AppFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set (scripts/screenshots sets it)";
    }
    // The page in a window of each size; prepare runs on the page before each picture.
    void shoot(const char *page, const char *property, QObject *state, const QString &name,
               const std::function<void(QQuickItem *)> &prepare = {})
    {
        QVariantMap properties{{QString::fromLatin1(property), QVariant::fromValue(state)}};
        if (qstrcmp(property, "result") == 0) properties[QStringLiteral("settings")] = QVariant::fromValue(&m_settings);
        const QByteArray path = QByteArray("internet/") + page;
        shootAtSizes(m_engine, m_out, qmlPage(path.constData()), name, [&properties] { return properties; }, prepare);
    }
    // Scrolls the page's list so that the named item is at its top (or to the end).
    static std::function<void(QQuickItem *)> scrolledTo(const char *name)
    {
        return [name](QQuickItem *page) { scrollPageTo(page, name); };
    }
    QString m_out;
};

InternetLiveFacts running(double fraction, InternetPhase phase, double down, double up, double ping,
                          std::optional<double> jitter)
{
    InternetLiveFacts f;
    f.agreed = true;
    f.uiPhase = InternetController::UiPhase::running;
    f.fraction = fraction;
    f.phase = phase;
    f.downloadMbps = down;
    f.uploadMbps = up;
    f.pingMs = ping;
    f.jitterMs = jitter;
    return f;
}

InternetResultFacts resultFacts(BottleneckCase verdict, std::optional<BufferbloatGrade> grade, double bloat,
                                const QString &lanType)
{
    InternetResultFacts f;
    InternetTestResult r;
    r.downloadMbps = verdict == BottleneckCase::lanLimited ? 640.2 : 312.5;
    r.uploadMbps = 41.3;
    r.pingMs = 9.4;
    r.jitterMs = 1.27;
    r.latencyUnderLoad = {9.4, 9.4 + bloat, 14.2, bloat, LoadPhase::download, grade};
    r.cfL4Download = CfL4Info{8.1, 9.3, 18000, 4, std::nullopt};
    r.cfL4Upload = CfL4Info{8.6, 10.2, 4100, std::nullopt, 12};
    r.uploadAccountingRatio = 1.018;
    r.elapsed = 24300ms;
    r.series = sampleSeries(r.downloadMbps, r.uploadMbps, 9.4, 9.4 + bloat);
    f.result = r;
    f.trace = CloudflareTrace{QStringLiteral("203.0.113.45"), QStringLiteral("FRA")};
    f.link.kind = LinkKind::wifi;
    f.link.wifiStandard = QStringLiteral("802.11ax");
    f.link.wifiBandMhz = 5180;
    f.link.linkRateMbps = 1201;
    f.networkType = QStringLiteral("wifi");
    f.networkId = QStringLiteral("192.168.1.0/24");
    BottleneckAssessment a;
    a.verdict = verdict;
    a.internetMbps = r.downloadMbps;
    if (verdict != BottleneckCase::unknown) {
        a.lanMbps = verdict == BottleneckCase::internetLimited ? 870.0 : verdict == BottleneckCase::lanLimited ? 290.0 : 340.0;
        a.lanMeasuredAt = QDateTime::currentDateTime().addSecs(-3 * 3600);
        a.lanNetworkType = lanType;
    }
    f.assessment = a;
    return f;
}

TEST_F(InternetScreenshots, AllStates)
{
    // The test page.
    InternetTestScreenState test;
    test.setSettings(&m_settings);
    InternetLiveFacts facts;
    test.setFacts(facts);
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_notice"));
    facts.agreed = true;
    test.setFacts(facts);
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_start"));
    test.setFacts(running(0.06, InternetPhase::ping, 0, 0, 11.8, 1.6));
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_running_ping"));
    test.setFacts(running(0.32, InternetPhase::download, 287.4, 0, 11.8, 1.6));
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_running_download"));
    test.setFacts(running(0.78, InternetPhase::upload, 312.5, 38.9, 11.8, 1.6));
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_running_upload"));
    InternetLiveFacts failed;
    failed.agreed = true;
    failed.uiPhase = InternetController::UiPhase::error;
    failed.error = QStringLiteral("The connection timed out. Check that this device is online and try again.");
    failed.failedPhase = InternetPhase::download;
    test.setFacts(failed);
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_error"));
    facts.agreed = true;
    test.setFacts(facts);
    shoot("InternetTestScreen.qml", "internet", &test, QStringLiteral("internet_about"), [&](QQuickItem *page) {
        QObject *dialog = showInternetDisclosureInfo(page, &m_settings);
        ASSERT_NE(dialog, nullptr);
        waitUntil([&] { return dialog->property("opened").toBool(); });
    });

    // The result page: each verdict, each grade colour.
    InternetResultScreenState result;
    InternetResultFacts pending = resultFacts(BottleneckCase::unknown, std::nullopt, 0, {});
    pending.assessment.reset();
    pending.finalizing = true;
    pending.trace.reset();
    pending.result->latencyUnderLoad = {};
    result.setFacts(pending);
    shoot("InternetResultScreen.qml", "result", &result, QStringLiteral("internet_result_checking"));
    struct Shot {
        const char *name;
        BottleneckCase verdict;
        std::optional<BufferbloatGrade> grade;
        double bloat;
        const char *lanType;
    };
    const Shot shots[] = {
        {"internet_result_internet_limited_a", BottleneckCase::internetLimited, BufferbloatGrade::a, 12, "ethernet"},
        {"internet_result_lan_limited_b", BottleneckCase::lanLimited, BufferbloatGrade::b, 41, "wifi"},
        {"internet_result_balanced_c", BottleneckCase::balanced, BufferbloatGrade::c, 78, "ethernet"},
        {"internet_result_unknown_d", BottleneckCase::unknown, BufferbloatGrade::d, 150, ""},
        {"internet_result_internet_limited_f", BottleneckCase::internetLimited, BufferbloatGrade::f, 420, "cellular"},
    };
    for (const Shot &s : shots) {
        result.setFacts(resultFacts(s.verdict, s.grade, s.bloat, QString::fromLatin1(s.lanType)));
        shoot("InternetResultScreen.qml", "result", &result, QString::fromLatin1(s.name) + QStringLiteral("_top"));
        shoot("InternetResultScreen.qml", "result", &result, QString::fromLatin1(s.name), scrolledTo("bottleneckCard"));
    }
    result.setFacts(resultFacts(BottleneckCase::lanLimited, BufferbloatGrade::d, 150, QStringLiteral("wifi")));
    shoot("InternetResultScreen.qml", "result", &result, QStringLiteral("internet_result_plots"), scrolledTo("plotsCard"));
    result.setFacts(resultFacts(BottleneckCase::balanced, BufferbloatGrade::c, 78, QStringLiteral("ethernet")));
    shoot("InternetResultScreen.qml", "result", &result, QStringLiteral("internet_result_details"), [](QQuickItem *page) {
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("detailsToggle")), "toggle");
        QTest::qWait(100);
        scrolledTo("detailsCard")(page);
    });
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
