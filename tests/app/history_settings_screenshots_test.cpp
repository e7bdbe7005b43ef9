// Pictures of the history, settings and About pages in their states, for a person to look
// at. Runs only when NORVALIN_SCREENSHOTS_DIR names a directory (scripts/screenshots sets it).
#include "app_fixture.h"
#include "history/history_screen.h"
#include "sample_series.h"
#include "screenshot_frame.h"
#include "settings_screen.h"
#include "support/async.h"
#include "support/raw_sqlite.h"

#include <QTest>
#include <functional>

using namespace norvalin;
using namespace norvalin::test;

namespace {

class ScreenshotsHistorySettings : public AppFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set (scripts/screenshots sets it)";
    }
    // The page in a window of its own; prepare runs on the page before the picture.
    void shoot(const char *page, const QVariantMap &props, const QString &name,
               const std::function<void(QQuickItem *)> &prepare = {}, QSize size = {480, 900})
    {
        shootPage(m_engine, m_out, {qmlPage(page), props, name, size, [&prepare](QQuickItem *item) {
                                        QTest::qWait(300);
                                        if (prepare) prepare(item);
                                    }});
        EXPECT_TRUE(m_warnings.isEmpty()) << name.toStdString() << ": " << warnings().toStdString();
    }
    void lan(const QString &peer, const QString &direction, double dl, double ul, std::optional<QString> network = {},
             bool sameHost = false)
    {
        LanResultExtras extras;
        extras.sameHost = sameHost;
        LinkInfo link;
        link.kind = LinkKind::wifi;
        link.wifiStandard = QStringLiteral("802.11ax");
        link.wifiBandMhz = 5180;
        link.linkRateMbps = 1201;
        extras.link = link;
        runTask(m_history.insert(direction, peer, QStringLiteral("app"),
                                 direction == QStringLiteral("sent") ? QStringLiteral("client") : QStringLiteral("server"),
                                 QStringLiteral("wifi"), network, dl, ul, 2.6, 0.4, extras));
    }
    void historyShot(HistoryScreenState &state, const QString &name, const std::function<void(QQuickItem *)> &prepare = {},
                     QSize size = {480, 900})
    {
        shoot("history/HistoryScreen.qml", {{QStringLiteral("history"), QVariant::fromValue(&state)}}, name, prepare, size);
    }

    QString m_out;
};

} // namespace

TEST_F(ScreenshotsHistorySettings, HistoryStates)
{
    {
        HistoryScreenState state;
        state.setStore(&m_history);
        historyShot(state, QStringLiteral("history_empty"));
    }
    runTask(m_history.labels().setLabel(QStringLiteral("192.168.1.0/24"), QStringLiteral("Home - Living Room")));
    for (double dl : {380.0, 402.5, 395.1, 412.4}) lan(QStringLiteral("Study PC"), QStringLiteral("sent"), dl, dl * 0.92, QStringLiteral("192.168.1.0/24"));
    {
        HistoryScreenState state;
        state.setStore(&m_history);
        historyShot(state, QStringLiteral("history_one_peer"));
    }
    lan(QStringLiteral("Living room TV box with a very long name that goes on and on"), QStringLiteral("received"), 88.2, 61.9);
    lan(QStringLiteral("This laptop"), QStringLiteral("sent"), 9410.3, 9120.8, std::nullopt, true);
    lan(QStringLiteral("Phone"), QStringLiteral("received"), 240.7, 198.3);
    lan(QStringLiteral("Phone"), QStringLiteral("received"), 251.2, 190.1);
    {
        HistoryScreenState state;
        state.setStore(&m_history);
        historyShot(state, QStringLiteral("history_many_peers"));
    }
    {
        HistoryScreenState state;
        state.setStore(&m_history);
        // The Study PC card, expanded, at the top.
        historyShot(state, QStringLiteral("history_expanded"), [](QQuickItem *page) {
            QQuickItem *card = findItem(page, QStringLiteral("peerCard_Study PC"));
            ASSERT_NE(card, nullptr);
            QMetaObject::invokeMethod(card, "toggleExpanded");
            QQuickItem *list = findItem(page, QStringLiteral("peerList"));
            QTest::qWait(200);
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 3), Q_ARG(int, 1));
        });
    }
    {
        LanResultExtras extras;
        extras.series = sampleSeries(410, 370, 2.0, 16.0);
        runTask(m_history.insert(QStringLiteral("sent"), QStringLiteral("Study PC"), QStringLiteral("app"),
                                 QStringLiteral("client"), QStringLiteral("wifi"), std::nullopt, 409.8, 368.2, 2.0, 0.3,
                                 extras));
        const qint64 id = runTask(m_history.allEntries(1)).front().id;
        for (const auto &[name, size] : {std::pair{QStringLiteral("history_entry_opened"), QSize(480, 900)},
                                         std::pair{QStringLiteral("history_entry_opened_minimum"), QSize(420, 560)}}) {
            HistoryScreenState state;
            state.setStore(&m_history);
            historyShot(state, name, [&](QQuickItem *) {
                state.openEntry(QStringLiteral("lan"), id, QStringLiteral("Study PC · just now"));
                waitUntil([&] { return !state.openedLoading(); });
                QTest::qWait(300);
            }, size);
        }
    }
    {
        EnvGuard home("HOME", m_dir.path().toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("Downloads"));
        HistoryScreenState state;
        state.setStore(&m_history);
        historyShot(state, QStringLiteral("history_export_done"), [&](QQuickItem *) { runTask(state.runExport()); });
    }
    {
        const QString blocked = m_dir.filePath(QStringLiteral("blocked.db"));
        QDir().mkpath(blocked);
        HistoryStore broken(blocked);
        HistoryScreenState state;
        state.setStore(&m_history);
        historyShot(state, QStringLiteral("history_export_failed"), [&](QQuickItem *) {
            state.setStore(&broken); // the store fails from here on
            runTask(state.runExport());
        });
    }
}

TEST_F(ScreenshotsHistorySettings, InternetMonth)
{
    runTask(m_history.insertInternet(1, 1, 1, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("wifi"), std::nullopt));
    {
        RawSqlite db(historyPath());
        db.exec("DELETE FROM internet_results");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A month, two results a day; the connection gets worse in the last week.
        for (int i = 0; i < 60; ++i) {
            const qint64 at = now - qint64(60 - i) * 12 * 3600 * 1000;
            const bool late = i >= 46;
            const double dl = (late ? 180 : 290) + (i * 37 % 40);
            const double ul = (late ? 22 : 38) + (i * 13 % 6);
            const double ping = 11 + (i * 7 % 5);
            const double bloat = (late ? 95 : 24) + (i * 11 % 15);
            const std::string sql = "INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, jitter_ms_known, "
                                    "bloat_ms, grade, network_type, network_id, created_at) VALUES (" +
                                    std::to_string(dl) + "," + std::to_string(ul) + "," + std::to_string(ping) + ",1.2,1," +
                                    std::to_string(bloat) + ",'" + (late ? "C" : "A") + "','wifi','192.168.1.0/24'," +
                                    std::to_string(at) + ")";
            db.exec(sql.c_str());
        }
    }
    runTask(m_history.labels().setLabel(QStringLiteral("192.168.1.0/24"), QStringLiteral("Home")));
    lan(QStringLiteral("Study PC"), QStringLiteral("sent"), 412.4, 388.1, QStringLiteral("192.168.1.0/24"));
    HistoryScreenState state;
    state.setStore(&m_history);
    historyShot(state, QStringLiteral("history_internet_month"));
}

TEST_F(ScreenshotsHistorySettings, SettingsAndAbout)
{
    runTask(m_settings.acceptInternetTestDisclosure());
    const QString current = QStringLiteral("192.168.1.0/24");
    runTask(m_history.labels().setLabel(current, QStringLiteral("Home - Living Room")));
    runTask(m_history.labels().setLabel(QStringLiteral("10.20.30.0/24"), QStringLiteral("Office, third floor")));
    runTask(m_history.labels().setLabel(QStringLiteral("172.16.5.0/24"), QStringLiteral("Parents' house")));
    const auto settingsShot = [&](const QString &name, const std::function<void(SettingsScreenState &, QQuickItem *)> &prepare,
                                  std::optional<QString> network) {
        SettingsScreenState state;
        state.networkIdentity = [network]() -> QCoro::Task<std::optional<QString>> { co_return network; };
        state.setSettings(&m_settings);
        state.setStore(&m_history);
        shoot("SettingsScreen.qml", {{QStringLiteral("settings"), QVariant::fromValue(&state)}}, name,
              [&](QQuickItem *page) { if (prepare) prepare(state, page); }, {480, 1500});
    };
    settingsShot(QStringLiteral("settings_networks"), {}, current);
    settingsShot(QStringLiteral("settings_refused_name"), [](SettingsScreenState &state, QQuickItem *page) {
        findItem(page, QStringLiteral("nameField"))->setProperty("text", QStringLiteral("   "));
        runTask(state.saveNameNow(QStringLiteral("   ")));
        runTask(state.withdrawNow());
        findItem(page, QStringLiteral("serviceField"))->setProperty("text", QStringLiteral("http://speed.example.test"));
        state.saveService(QStringLiteral("http://speed.example.test"), QString());
    }, std::nullopt);
    shoot("core/AboutScreen.qml", {}, QStringLiteral("about"), [](QQuickItem *page) {
        QQuickItem *qt = findItem(page, QStringLiteral("licence_Qt"));
        ASSERT_NE(qt, nullptr);
        qt->setProperty("open", true);
    });
}
