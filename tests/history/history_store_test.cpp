// Writing and reading results: the stored columns, the link columns, pruning, limits,
// labels joined at read time and the per-peer summaries.
#include "core/errors.h"
#include "history/history_store.h"
#include "history/network_labels.h"
#include "support/async.h"
#include "support/env_guard.h"
#include "support/raw_sqlite.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::RawSqlite;
using norvalin::test::runTask;

namespace {

LinkInfo fullLink()
{
    LinkInfo l;
    l.kind = LinkKind::cellular;
    l.wifiStandard = QStringLiteral("802.11ac");
    l.wifiBandMhz = 2437;
    l.linkRateMbps = 300;
    l.cellularGen = QStringLiteral("5G");
    l.carrierName = QStringLiteral("Acme");
    l.note = QStringLiteral("roaming");
    return l;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("norvalin_history.db")); }

    void lan(const QString &peer, double dl, double ul = 1, std::optional<QString> networkId = std::nullopt,
             const QString &direction = QStringLiteral("sent"))
    {
        runTask(m_store.insert(direction, peer, QStringLiteral("app"),
                               direction == QStringLiteral("sent") ? QStringLiteral("client") : QStringLiteral("server"),
                               QStringLiteral("wifi"), networkId, dl, ul, 2, 0.5));
    }
    void internet(double dl, std::optional<QString> networkId = std::nullopt)
    {
        runTask(m_store.insertInternet(dl, 10, 12, 1.5, std::nullopt, std::nullopt, QStringLiteral("wifi"), networkId));
    }

    QTemporaryDir m_dir;
    HistoryStore m_store{path()};
};

} // namespace

TEST_F(HistoryStoreTest, LanResultRoundTrip)
{
    LinkInfo peer = fullLink();
    peer.kind = LinkKind::wifi;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    runTask(m_store.insert(QStringLiteral("received"), QStringLiteral("Phone"), QStringLiteral("browser"),
                           QStringLiteral("server"), QStringLiteral("ethernet"), QStringLiteral("10.0.0.0/24"), 941.25,
                           938.5, 0.75, 0.125, {.sameHost = true, .link = fullLink(), .peerLink = peer}));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QList<HistoryEntry> entries = runTask(m_store.allEntries());
    ASSERT_EQ(entries.size(), 1);
    const HistoryEntry &e = entries[0];
    EXPECT_EQ(e.direction, QStringLiteral("received"));
    EXPECT_EQ(e.peerName, QStringLiteral("Phone"));
    EXPECT_EQ(e.peerKind, QStringLiteral("browser"));
    EXPECT_EQ(e.myRole, QStringLiteral("server"));
    EXPECT_EQ(e.dlMbps, 941.25);
    EXPECT_EQ(e.ulMbps, 938.5);
    EXPECT_EQ(e.pingMs, 0.75);
    EXPECT_EQ(e.jitterMs, 0.125);
    EXPECT_EQ(e.networkType, QStringLiteral("ethernet"));
    EXPECT_EQ(e.networkId, QStringLiteral("10.0.0.0/24"));
    EXPECT_TRUE(e.sameHost);
    EXPECT_GE(e.createdAt.toMSecsSinceEpoch(), before);
    EXPECT_LE(e.createdAt.toMSecsSinceEpoch(), after);
    EXPECT_EQ(e.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(e.link, fullLink());
    // Only the peer's kind, standard, band and rate are kept.
    LinkInfo storedPeer;
    storedPeer.kind = LinkKind::wifi;
    storedPeer.wifiStandard = peer.wifiStandard;
    storedPeer.wifiBandMhz = peer.wifiBandMhz;
    storedPeer.linkRateMbps = peer.linkRateMbps;
    EXPECT_EQ(e.peerLink, storedPeer);
    EXPECT_FALSE(e.networkLabel.has_value());
}

TEST_F(HistoryStoreTest, MissingLinksAreStoredAsNullsAndReadAsUnknown)
{
    lan(QStringLiteral("Desk"), 100);
    runTask(m_store.insertInternet(50, 10, 12, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("wifi"),
                                   std::nullopt));
    RawSqlite db(path());
    EXPECT_EQ(db.value("SELECT count(*) FROM results WHERE coalesce(link_kind, link_wifi_standard, link_band_mhz, "
                       "link_rate_mbps, link_cellular_gen, link_carrier, link_note, peer_link_kind, "
                       "peer_link_wifi_standard, peer_link_band_mhz, peer_link_rate_mbps) IS NULL"),
              "1");
    EXPECT_EQ(db.value("SELECT same_host FROM results"), "0");
    // No jitter: stored as 0 with the flag cleared.
    EXPECT_EQ(db.value("SELECT jitter_ms = 0 AND jitter_ms_known = 0 FROM internet_results"), "1");
    EXPECT_EQ(db.value("SELECT coalesce(bloat_ms, grade, network_id, link_kind) IS NULL FROM internet_results"), "1");

    const HistoryEntry e = runTask(m_store.allEntries()).at(0);
    EXPECT_EQ(e.link, LinkInfo::unknownLink());
    EXPECT_EQ(e.peerLink, LinkInfo::unknownLink());
    EXPECT_FALSE(e.sameHost);
    const InternetHistoryEntry i = runTask(m_store.internetEntries()).at(0);
    EXPECT_FALSE(i.jitterMs.has_value());
    EXPECT_FALSE(i.bloatMs.has_value());
    EXPECT_FALSE(i.grade.has_value());
    EXPECT_EQ(i.link, LinkInfo::unknownLink());
}

TEST_F(HistoryStoreTest, InternetResultRoundTrip)
{
    runTask(m_store.insertInternet(95.5, 20.25, 12.5, 0.0, 35.5, QStringLiteral("B"), QStringLiteral("cellular"),
                                   QStringLiteral("10.1.2.0/24"), fullLink()));
    const InternetHistoryEntry e = runTask(m_store.internetEntries()).at(0);
    EXPECT_EQ(e.dlMbps, 95.5);
    EXPECT_EQ(e.ulMbps, 20.25);
    EXPECT_EQ(e.pingMs, 12.5);
    EXPECT_EQ(e.jitterMs, 0.0) << "a measured jitter of 0 is still a measurement";
    EXPECT_EQ(e.bloatMs, 35.5);
    EXPECT_EQ(e.grade, QStringLiteral("B"));
    EXPECT_EQ(e.networkType, QStringLiteral("cellular"));
    EXPECT_EQ(e.networkId, QStringLiteral("10.1.2.0/24"));
    EXPECT_EQ(e.link, fullLink());
}

TEST_F(HistoryStoreTest, ValuesOutsideTheChecksAreRejected)
{
    struct Case {
        const char *direction, *peerKind, *myRole;
    };
    for (const Case &c : {Case{"sideways", "app", "client"}, Case{"sent", "robot", "client"},
                          Case{"sent", "app", "Client"}, Case{"", "app", "client"}}) {
        SCOPED_TRACE(std::string(c.direction) + "/" + c.peerKind + "/" + c.myRole);
        EXPECT_THROW(runTask(m_store.insert(QString::fromLatin1(c.direction), QStringLiteral("x"),
                                            QString::fromLatin1(c.peerKind), QString::fromLatin1(c.myRole),
                                            QStringLiteral("wifi"), std::nullopt, 1, 1, 1, 1)),
                     Error);
    }
    // NaN cannot stand for a measured figure: SQLite stores it as NULL, which NOT NULL refuses.
    EXPECT_THROW(runTask(m_store.insertInternet(std::nan(""), 1, 1, std::nullopt, std::nullopt, std::nullopt,
                                                QStringLiteral("wifi"), std::nullopt)),
                 Error);
    EXPECT_TRUE(runTask(m_store.allEntries()).isEmpty());
    EXPECT_TRUE(runTask(m_store.internetEntries()).isEmpty());
}

TEST_F(HistoryStoreTest, OutsideTextIsStoredLiterally)
{
    const QString nasty = QStringLiteral("Bob'); DROP TABLE results; --\n\"%1\" \u00e9\u2603");
    runTask(m_store.insert(QStringLiteral("sent"), nasty, QStringLiteral("app"), QStringLiteral("client"), nasty,
                           nasty, 1, 2, 3, 4));
    runTask(m_store.labels().setLabel(nasty, nasty));
    const HistoryEntry e = runTask(m_store.allEntries()).at(0);
    EXPECT_EQ(e.peerName, nasty);
    EXPECT_EQ(e.networkType, nasty);
    EXPECT_EQ(e.networkLabel, nasty);
}

TEST_F(HistoryStoreTest, PruningKeepsTheNewest500OfTheWrittenTableOnly)
{
    {
        RawSqlite db(path());
        runTask(m_store.allEntries()); // creates the file
        db.exec("BEGIN");
        for (int i = 1; i <= 500; ++i) {
            db.exec("INSERT INTO results (direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, ping_ms, "
                    "jitter_ms, network_type, created_at) VALUES ('sent', 'old', 'app', 'client', " +
                    std::to_string(i) + ", 1, 1, 1, 'wifi', 1)");
        }
        for (int i = 1; i <= 600; ++i) {
            db.exec("INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, network_type, created_at) "
                    "VALUES (" + std::to_string(i) + ", 1, 1, 1, 'wifi', 1)");
        }
        db.exec("COMMIT");
    }
    lan(QStringLiteral("new"), 501);

    RawSqlite db(path());
    EXPECT_EQ(db.value("SELECT count(*) FROM results"), "500");
    EXPECT_EQ(db.value("SELECT min(dl_mbps) FROM results"), "2.0") << "the oldest row goes";
    EXPECT_EQ(db.value("SELECT count(*) FROM internet_results"), "600") << "the other table is not pruned";
    internet(601);
    EXPECT_EQ(db.value("SELECT count(*) || ' ' || min(dl_mbps) FROM internet_results"), "500 102.0");
    EXPECT_EQ(db.value("SELECT count(*) FROM results"), "500");

    // A prune that fails keeps the new row and reports the failure.
    db.exec("CREATE TRIGGER keep BEFORE DELETE ON results BEGIN SELECT RAISE(ABORT, 'deletes refused'); END");
    try {
        lan(QStringLiteral("kept"), 9999);
        ADD_FAILURE() << "the failed prune was not reported";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("deletes refused"))) << e.message().toStdString();
    }
    EXPECT_EQ(db.value("SELECT count(*) || ' ' || max(dl_mbps) FROM results"), "501 9999.0");
}

TEST_F(HistoryStoreTest, EntriesComeNewestFirstUpToTheLimit)
{
    EXPECT_TRUE(runTask(m_store.allEntries(1)).isEmpty());
    for (int i = 1; i <= 3; ++i) {
        lan(QStringLiteral("p%1").arg(i), i);
        internet(i);
    }
    const QList<HistoryEntry> one = runTask(m_store.allEntries(1));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].peerName, QStringLiteral("p3"));
    const QList<HistoryEntry> all = runTask(m_store.allEntries());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[2].peerName, QStringLiteral("p1"));
    const QList<InternetHistoryEntry> net = runTask(m_store.internetEntries());
    ASSERT_EQ(net.size(), 3);
    EXPECT_EQ(net[0].dlMbps, 3);
}

TEST_F(HistoryStoreTest, OddStoredValuesReadLeniently)
{
    runTask(m_store.allEntries());
    struct Case {
        const char *columns; // extra columns and their SQL values
        const char *values;
        LinkInfo link;
        LinkInfo peerLink;
        bool sameHost;
    };
    LinkInfo wifiTruncated;
    wifiTruncated.kind = LinkKind::wifi;
    wifiTruncated.wifiBandMhz = 2437;
    wifiTruncated.linkRateMbps = 866;
    LinkInfo unknownWithText;
    unknownWithText.wifiStandard = QStringLiteral("802.11ax");
    LinkInfo emptyNote;
    emptyNote.kind = LinkKind::ethernet;
    emptyNote.note = QString();
    const std::vector<Case> cases = {
        {"", "", {}, {}, false},
        {", link_kind, link_band_mhz, link_rate_mbps, same_host", ", 'wifi', 2437.9, '866', 1", wifiTruncated, {}, true},
        {", link_kind, link_wifi_standard, peer_link_kind, same_host", ", 'WiFi', '802.11ax', 'gigabit', 2",
         unknownWithText, {}, false},
        {", link_kind, link_note, peer_link_kind", ", 'ethernet', '', 'ethernet'", emptyNote,
         [] { LinkInfo l; l.kind = LinkKind::ethernet; return l; }(), false},
    };
    RawSqlite db(path());
    for (const Case &c : cases) {
        db.exec(std::string("DELETE FROM results; INSERT INTO results (direction, peer_name, peer_kind, my_role, "
                            "dl_mbps, ul_mbps, ping_ms, jitter_ms, network_type, created_at") +
                c.columns + ") VALUES ('sent', 'x', 'app', 'client', 1, 2, 3, 4, 'wifi', 5" + c.values + ")");
        SCOPED_TRACE(c.values);
        const HistoryEntry e = runTask(m_store.allEntries()).at(0);
        EXPECT_EQ(e.link, c.link) << e.link.toString().toStdString();
        EXPECT_EQ(e.peerLink, c.peerLink);
        EXPECT_EQ(e.sameHost, c.sameHost);
        EXPECT_EQ(e.dlMbps, 1.0) << "integer values read as real numbers";
        EXPECT_EQ(e.createdAt.toMSecsSinceEpoch(), 5);
    }
}

TEST_F(HistoryStoreTest, LabelsAreJoinedAtReadTime)
{
    const QString home = QStringLiteral("192.168.1.0/24");
    lan(QStringLiteral("a"), 1, 1, home);
    lan(QStringLiteral("b"), 1, 1, std::nullopt);
    lan(QStringLiteral("c"), 1, 1, QStringLiteral("10.0.0.0/24"));
    internet(1, home);
    auto labels = [&] {
        QStringList out;
        for (const HistoryEntry &e : runTask(m_store.allEntries())) out << e.networkLabel.value_or(QStringLiteral("-"));
        for (const InternetHistoryEntry &e : runTask(m_store.internetEntries()))
            out << e.networkLabel.value_or(QStringLiteral("-"));
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(labels(), QStringLiteral("- - - -"));
    runTask(m_store.labels().setLabel(home, QStringLiteral("Home")));
    EXPECT_EQ(labels(), QStringLiteral("- - Home Home"));
    runTask(m_store.labels().setLabel(home, QStringLiteral("Flat")));
    EXPECT_EQ(labels(), QStringLiteral("- - Flat Flat"));
    runTask(m_store.labels().remove(home));
    EXPECT_EQ(labels(), QStringLiteral("- - - -"));
}

TEST_F(HistoryStoreTest, PeerSummaries)
{
    EXPECT_TRUE(runTask(m_store.peerSummaries()).isEmpty());
    // Same name from different networks and directions: one summary. Case matters.
    lan(QStringLiteral("Desk"), 500, 40, QStringLiteral("10.0.0.0/24"));
    lan(QStringLiteral("desk"), 999, 999);
    lan(QStringLiteral("Desk"), 300, 90, QStringLiteral("10.0.1.0/24"), QStringLiteral("received"));
    for (int i = 0; i < 22; ++i) {
        lan(QStringLiteral("Laptop"), i, 1);
    }
    lan(QStringLiteral("Desk"), 100, 60);
    runTask(m_store.labels().setLabel(QStringLiteral("10.0.1.0/24"), QStringLiteral("Office")));

    const QList<PeerSummary> s = runTask(m_store.peerSummaries());
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].peerName, QStringLiteral("Desk"));
    EXPECT_EQ(s[1].peerName, QStringLiteral("Laptop"));
    EXPECT_EQ(s[2].peerName, QStringLiteral("desk"));

    EXPECT_EQ(s[0].testCount, 3);
    EXPECT_EQ(s[0].bestDlMbps, 500);
    EXPECT_EQ(s[0].bestUlMbps, 90);
    EXPECT_EQ(s[0].recentDlMbps, (QList<double>{100, 300, 500}));
    EXPECT_EQ(s[0].latest.dlMbps, 100);
    EXPECT_EQ(s[0].latest.direction, QStringLiteral("sent"));

    EXPECT_EQ(s[1].testCount, 22);
    ASSERT_EQ(s[1].recentDlMbps.size(), 20);
    EXPECT_EQ(s[1].recentDlMbps.front(), 21);
    EXPECT_EQ(s[1].recentDlMbps.back(), 2);

    EXPECT_EQ(s[2].testCount, 1);
    EXPECT_EQ(s[2].recentDlMbps, QList<double>{999});

    // The latest entry carries its label like any other read.
    lan(QStringLiteral("Desk"), 1, 1, QStringLiteral("10.0.1.0/24"));
    EXPECT_EQ(runTask(m_store.peerSummaries()).at(0).latest.networkLabel, QStringLiteral("Office"));
}

TEST_F(HistoryStoreTest, CloseForgetsTheConnectionAndTheNextOperationReopens)
{
    lan(QStringLiteral("a"), 1);
    m_store.close();
    EXPECT_FALSE(m_store.isOpen());
    lan(QStringLiteral("b"), 2);
    EXPECT_TRUE(m_store.isOpen());
    EXPECT_EQ(runTask(m_store.allEntries()).size(), 2);
}

TEST(HistoryStoreLocation, FollowsXdgDataHome)
{
    QTemporaryDir dir;
    const norvalin::test::EnvGuard env("XDG_DATA_HOME", dir.path().toUtf8());
    HistoryStore store;
    const QString expected = dir.path() + QStringLiteral("/norvalin/norvalin_history.db");
    EXPECT_EQ(store.databasePath(), expected);
    EXPECT_FALSE(QFile::exists(expected)) << "opened only at first use";
    runTask(store.peerSummaries());
    EXPECT_TRUE(QFile::exists(expected));
}
