// Pictures of the monitor page, at the window's default and minimum size, for a person to
// look at: a LAN session running with some runs, the internet notice over the page, the
// "Not started" card, an alert, and the data-use warning of a measured internet run. Runs
// only when NORVALIN_SCREENSHOTS_DIR names a directory. Sessions run on a fake engine with
// a staged clock; nothing is sent anywhere.
#include "app_fixture.h"
#include "monitor/monitor_screen.h"
#include "screenshot_frame.h"
#include "support/async.h"

#include <QTest>
#include <deque>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// The runs a staged session answers, then one that lasts until the session stops. Its
// clock moves 90 seconds per run and the interval per wait.
struct Stage {
    std::deque<std::optional<double>> downloads; // none: a failed run
    int runs = 0;
    QDateTime now;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
};
constexpr qint64 kRunSeconds = 90;

QCoro::Task<MonitorSample> stagedRun(std::shared_ptr<Stage> stage, MonitorTarget)
{
    ++stage->runs;
    MonitorSample s;
    if (stage->downloads.empty()) {
        while (!*stage->cancelled) co_await QCoro::sleepFor(5ms);
        s.error = QStringLiteral("Stopped before the run finished.");
        co_return s;
    }
    const std::optional<double> down = stage->downloads.front();
    stage->downloads.pop_front();
    if (down) {
        s.downloadMbps = *down;
        s.uploadMbps = *down / 5;
        s.pingMs = 3.0 + stage->runs % 3;
    } else {
        s.error = QStringLiteral("The server did not answer in time. Check that Norvalin is still running on it.");
    }
    stage->now = stage->now.addSecs(kRunSeconds);
    co_return s;
}

QCoro::Task<void> stagedWait(std::shared_ptr<Stage> stage, std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(0ms);
    stage->now = stage->now.addMSecs(wait.count());
}

class ScreenshotsMonitor : public AppFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set (scripts/screenshots sets it)";
    }
    void TearDown() override
    {
        for (auto &state : m_states) state->stop();
        QTest::qWait(30);
    }

    // A page state whose session runs the staged answers hourly, the last one ending
    // `lastEnded` before now.
    MonitorScreenState *stagedState(std::vector<std::optional<double>> downloads, std::chrono::seconds lastEnded)
    {
        auto stage = std::make_shared<Stage>();
        stage->downloads.assign(downloads.begin(), downloads.end());
        const qint64 runs = qint64(downloads.size());
        stage->now = QDateTime::currentDateTime().addSecs(-std::max<qint64>(0, runs - 1) * 3600 - runs * kRunSeconds -
                                                          lastEnded.count());
        MonitorSessionSources sources;
        sources.settings = &m_settings;
        sources.engine = [stage](const InternetTestConsent *, QPointer<HistoryStore>, MonitorEngineOptions) {
            return MonitorEngine{[stage](MonitorTarget t) { return stagedRun(stage, std::move(t)); },
                                 [stage] { *stage->cancelled = true; }};
        };
        sources.alerter = [] { return std::make_shared<NoopMonitorAlerter>(); };
        sources.schedulerSetup = [stage](MonitorScheduler &s) {
            s.delay = [stage](std::chrono::milliseconds wait) { return stagedWait(stage, wait); };
            s.clock = [stage] { return stage->now; };
        };
        auto sessions = std::make_unique<MonitorSessions>(
            [sources](MonitorTarget target, std::chrono::milliseconds interval, MonitorSessionOptions options) {
                return makeMonitorSession(sources, std::move(target), interval, std::move(options));
            });
        auto state = std::make_unique<MonitorScreenState>();
        state->setSettings(&m_settings);
        state->setSessions(sessions.get());
        m_sessions.push_back(std::move(sessions));
        m_states.push_back(std::move(state));
        return m_states.back().get();
    }

    // The page in a window of each size; makeState gives the page's state for each window,
    // prepare runs on the page before each picture.
    void shoot(const QString &name, const std::function<MonitorScreenState *()> &makeState,
               const std::function<void(QQuickItem *)> &prepare = {})
    {
        shootAtSizes(m_engine, m_out, qmlPage("monitor/MonitorScreen.qml"), name,
                     [&makeState] { return QVariantMap{{QStringLiteral("monitor"), QVariant::fromValue(makeState())}}; },
                     prepare);
    }
    static void scrollTo(QQuickItem *page, const char *name) { ASSERT_TRUE(scrollPageTo(page, name)) << name; }
    // Starts the state's session and waits until `runs` runs are on screen.
    static void startAndWait(MonitorScreenState *state, QQuickItem *page, qsizetype runs)
    {
        state->start(page);
        ASSERT_TRUE(waitUntil([&] { return state->snapshot() && state->snapshot()->samples.size() >= runs; }));
        ASSERT_TRUE(state->running());
    }

    QString m_out;
    std::vector<std::unique_ptr<MonitorSessions>> m_sessions; // outlive the states that use them
    std::vector<std::unique_ptr<MonitorScreenState>> m_states;
};

TEST_F(ScreenshotsMonitor, AllStates)
{
    // The internet notice over the page, asked for by Start.
    shoot(QStringLiteral("monitor_internet_consent"), [&] { return stagedState({}, 0s); }, [](QQuickItem *page) {
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("mainButton")), "clicked");
        QQuickWindow *window = page->window();
        ASSERT_TRUE(waitUntil([&] {
            QObject *dialog = window->contentItem()->findChild<QObject *>(QStringLiteral("internetConsentDialog"));
            return dialog && dialog->property("opened").toBool();
        }));
    });

    // Declined: the "Not started" card above the button.
    MonitorScreenState *refused = stagedState({}, 0s);
    refused->setSettings(nullptr);
    refused->start(nullptr);
    shoot(QStringLiteral("monitor_not_started"), [&] { return refused; }, [](QQuickItem *page) { scrollTo(page, "ruleCard"); });

    // A LAN session running, after some runs with one failure.
    MonitorScreenState *lan = stagedState({412.8, 405.1, 398.6, std::nullopt, 409.9, 401.3, 415.2}, 25min);
    lan->setKind(MonitorScreenState::Kind::LanPeer);
    lan->setAddress(QStringLiteral("192.168.1.20"));
    bool lanStarted = false;
    auto lanPage = [&](QQuickItem *page) {
        if (!lanStarted) startAndWait(lan, page, 7);
        lanStarted = true;
    };
    shoot(QStringLiteral("monitor_lan_running_top"), [&] { return lan; }, lanPage);
    shoot(QStringLiteral("monitor_lan_running"), [&] { return lan; }, [&](QQuickItem *page) { scrollTo(page, "mainButton"); });

    // An alert: three runs in a row well below a baseline of five.
    MonitorScreenState *slowed = stagedState({101.2, 98.7, 100.3, 99.5, 100.8, 61.2, 58.4, 57.9}, 12min);
    slowed->setKind(MonitorScreenState::Kind::LanPeer);
    slowed->setAddress(QStringLiteral("192.168.1.20"));
    bool slowedStarted = false;
    shoot(QStringLiteral("monitor_alert"), [&] { return slowed; }, [&](QQuickItem *page) {
        if (!slowedStarted) startAndWait(slowed, page, 8);
        slowedStarted = true;
        ASSERT_TRUE(slowed->hasAlert());
        scrollTo(page, "mainButton");
    });

    // The data use of a measured internet run of 100 / 20 Mbps at one hour.
    runTask(m_settings.acceptInternetTestDisclosure());
    MonitorScreenState *internet = stagedState({100.0}, 20min);
    bool internetStarted = false;
    shoot(QStringLiteral("monitor_data_use"), [&] { return internet; }, [&](QQuickItem *page) {
        if (!internetStarted) startAndWait(internet, page, 1);
        internetStarted = true;
        EXPECT_TRUE(internet->dataUseLine().startsWith(QStringLiteral("About 150 MB per run")));
        EXPECT_TRUE(internet->dataUseLine().contains(QStringLiteral("roughly 3.6 GB a day")));
        scrollTo(page, "intervalCard");
    });
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
