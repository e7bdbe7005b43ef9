// The home page's line about the newest LAN result, and the shared objects behind it.
#include "app_fixture.h"
#include "history/history_preview.h"
#include "server/server_controller.h"
#include "support/async.h"

#include <QDir>

using namespace norvalin;
using norvalin::test::runTask;

namespace {

class HomeScreenTest : public norvalin::test::AppFixture {
protected:
    void lan(const QString &direction, const QString &peer, double dl, double ul)
    {
        runTask(m_history.insert(direction, peer, QStringLiteral("app"),
                                 direction == QStringLiteral("sent") ? QStringLiteral("client") : QStringLiteral("server"),
                                 QStringLiteral("wifi"), std::nullopt, dl, ul, 2, 0.5));
    }
};

} // namespace

TEST(HistoryPreviewLine, RoundsToWholeNumbersAndSaysWhen)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    struct Case {
        double dl, ul;
        QDateTime when;
        const char *expected;
    } cases[] = {
        {412.4, 387.6, now.addSecs(-300), "Last test: 412/388 Mbps with Study PC • 5m ago"},
        {0.4, 0.5, now, "Last test: 0/1 Mbps with Study PC • just now"},
        {940, 12.49, now.addDays(-2), "Last test: 940/12 Mbps with Study PC • 2d ago"},
    };
    for (const Case &c : cases) {
        HistoryEntry e;
        e.peerName = QStringLiteral("Study PC");
        e.dlMbps = c.dl;
        e.ulMbps = c.ul;
        e.createdAt = c.when;
        EXPECT_EQ(historyPreviewLine(e, now), QString::fromUtf8(c.expected));
    }
}

TEST_F(HomeScreenTest, EmptyHistoryShowsNothingAndCreationOpensNothing)
{
    EXPECT_FALSE(m_history.isOpen());
    HistoryPreview preview;
    preview.setStore(&m_history);
    EXPECT_FALSE(m_history.isOpen());
    runTask(preview.reload());
    EXPECT_TRUE(m_history.isOpen()); // the preview is the first to ask
    EXPECT_EQ(preview.text(), QString());
}

TEST_F(HomeScreenTest, ShowsTheNewestResultOfEitherDirection)
{
    HistoryPreview preview;
    preview.setStore(&m_history);
    lan(QStringLiteral("sent"), QStringLiteral("Laptop"), 100, 90);
    runTask(preview.reload());
    EXPECT_TRUE(preview.text().startsWith(QStringLiteral("Last test: 100/90 Mbps with Laptop • "))) << preview.text().toStdString();
    lan(QStringLiteral("received"), QStringLiteral("Phone"), 55.5, 20.2);
    runTask(preview.reload());
    EXPECT_TRUE(preview.text().startsWith(QStringLiteral("Last test: 56/20 Mbps with Phone • "))) << preview.text().toStdString();
}

TEST_F(HomeScreenTest, FailingDatabaseLeavesThePreviewEmpty)
{
    // A directory where the database file should be: every query fails.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("blocked.db"))));
    HistoryStore broken(m_dir.filePath(QStringLiteral("blocked.db")));
    HistoryPreview preview;
    preview.setStore(&broken);
    runTask(preview.reload());
    EXPECT_EQ(preview.text(), QString());
}

TEST_F(HomeScreenTest, PreviewUpdatesWhenAPageAboveHomeCloses)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    QQuickItem *home = findItem(window, "homeScreen");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return m_history.isOpen(); }));
    EXPECT_EQ(home->property("previewText").toString(), QString());

    QQmlComponent page(&m_engine);
    page.setData("import Norvalin\nScreenPage { title: \"Other\" }", QUrl());
    QMetaObject::invokeMethod(window, "push", Q_ARG(QVariant, QVariant::fromValue(&page)), Q_ARG(QVariant, QVariant()));
    lan(QStringLiteral("sent"), QStringLiteral("Desk"), 300, 200);
    QMetaObject::invokeMethod(window, "back");
    EXPECT_TRUE(norvalin::test::waitUntil([&] {
        return home->property("previewText").toString().startsWith(QStringLiteral("Last test: 300/200 Mbps with Desk"));
    }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(HomeScreenTest, SharedObjectsAreMadeOnceAndCleanedUp)
{
    ServerController *first = m_app.serverController();
    EXPECT_EQ(m_app.serverController(), first);
    EXPECT_EQ(NorvalinApp::instance(), &m_app);
    EXPECT_EQ(m_settings.deviceName(), QStringLiteral("Norvalin on linux"));
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());
    {
        NorvalinApp other(&m_settings, &m_history);
        runTask(m_history.allEntries(1));
        ASSERT_TRUE(m_history.isOpen());
    }
    EXPECT_FALSE(m_history.isOpen()); // the root closed it at its end
}
