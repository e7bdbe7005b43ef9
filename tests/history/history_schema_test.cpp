// The database file: the layout of a new file, the upgrade of every earlier version
// with its rows, and a newer file that must be left alone.
#include "core/errors.h"
#include "history/history_store.h"
#include "support/async.h"
#include "support/raw_sqlite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::RawSqlite;
using norvalin::test::runTask;

namespace {

const std::vector<std::string> kResultsColumns = {
    "id", "direction", "peer_name", "peer_kind", "my_role", "dl_mbps", "ul_mbps", "ping_ms", "jitter_ms",
    "network_type", "created_at", "network_id", "same_host", "link_kind", "link_wifi_standard", "link_band_mhz",
    "link_rate_mbps", "link_cellular_gen", "link_carrier", "peer_link_kind", "peer_link_wifi_standard",
    "peer_link_band_mhz", "peer_link_rate_mbps", "link_note"};
const std::vector<std::string> kInternetColumns = {
    "id", "dl_mbps", "ul_mbps", "ping_ms", "jitter_ms", "bloat_ms", "grade", "network_type", "network_id",
    "created_at", "jitter_ms_known", "link_kind", "link_wifi_standard", "link_band_mhz", "link_rate_mbps",
    "link_cellular_gen", "link_carrier", "link_note"};

// The tables as each earlier version had them, written out in full.
std::vector<std::string> schemaOfVersion(int v)
{
    std::string results =
        "CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "direction TEXT NOT NULL CHECK (direction IN ('sent', 'received')), peer_name TEXT NOT NULL, "
        "peer_kind TEXT NOT NULL CHECK (peer_kind IN ('app', 'browser')), "
        "my_role TEXT NOT NULL CHECK (my_role IN ('client', 'server')), dl_mbps REAL NOT NULL, "
        "ul_mbps REAL NOT NULL, ping_ms REAL NOT NULL, jitter_ms REAL NOT NULL, network_type TEXT NOT NULL, "
        "created_at INTEGER NOT NULL";
    if (v >= 2) results += ", network_id TEXT";
    if (v >= 4) results += ", same_host INTEGER NOT NULL DEFAULT 0";
    if (v >= 5) {
        results += ", link_kind TEXT, link_wifi_standard TEXT, link_band_mhz INTEGER, link_rate_mbps INTEGER, "
                   "link_cellular_gen TEXT, link_carrier TEXT, peer_link_kind TEXT, peer_link_wifi_standard TEXT, "
                   "peer_link_band_mhz INTEGER, peer_link_rate_mbps INTEGER";
    }
    std::vector<std::string> sql = {results + ")"};
    if (v >= 2) {
        std::string internet =
            "CREATE TABLE internet_results (id INTEGER PRIMARY KEY AUTOINCREMENT, dl_mbps REAL NOT NULL, "
            "ul_mbps REAL NOT NULL, ping_ms REAL NOT NULL, jitter_ms REAL NOT NULL, bloat_ms REAL, grade TEXT, "
            "network_type TEXT NOT NULL, network_id TEXT, created_at INTEGER NOT NULL";
        if (v >= 3) internet += ", jitter_ms_known INTEGER NOT NULL DEFAULT 1";
        if (v >= 5) {
            internet += ", link_kind TEXT, link_wifi_standard TEXT, link_band_mhz INTEGER, link_rate_mbps INTEGER, "
                        "link_cellular_gen TEXT, link_carrier TEXT";
        }
        sql.push_back(internet + ")");
    }
    if (v >= 5) {
        sql.push_back("CREATE TABLE network_labels (network_id TEXT PRIMARY KEY, label TEXT NOT NULL)");
    }
    return sql;
}

void buildOldDatabase(const QString &path, int v)
{
    RawSqlite db(path);
    for (const std::string &sql : schemaOfVersion(v)) {
        db.exec(sql);
    }
    std::string columns = "direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, ping_ms, jitter_ms, "
                          "network_type, created_at";
    std::string values = "'received', 'Desk', 'browser', 'server', 941.5, 938.25, 0.75, 0.125, 'ethernet', "
                         "1700000000123";
    if (v >= 2) {
        columns += ", network_id";
        values += ", '192.168.1.0/24'";
    }
    if (v >= 4) {
        columns += ", same_host";
        values += ", 1";
    }
    if (v >= 5) {
        columns += ", link_kind, link_wifi_standard, link_band_mhz, link_rate_mbps, peer_link_kind, "
                   "peer_link_rate_mbps";
        values += ", 'wifi', '802.11ax', 5180, 1201, 'ethernet', 1000";
    }
    db.exec("INSERT INTO results (" + columns + ") VALUES (" + values + ")");
    if (v >= 2) {
        db.exec("INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, network_type, network_id, "
                "created_at) VALUES (95.5, 20.25, 12.5, 3.5, 'wifi', '192.168.1.0/24', 1700000000456)");
    }
    if (v >= 3) {
        db.exec("INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, jitter_ms_known, bloat_ms, "
                "grade, network_type, created_at) VALUES (50, 10, 20, 0, 0, 35.5, 'B', 'cellular', 1700000000789)");
    }
    if (v >= 5) {
        db.exec("INSERT INTO network_labels VALUES ('192.168.1.0/24', 'Home')");
    }
    db.exec("PRAGMA user_version = " + std::to_string(v));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HistorySchemaTest : public ::testing::Test {
protected:
    QString path(const char *name = "norvalin_history.db") const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistorySchemaTest, NewDatabaseHasTheCurrentLayout)
{
    HistoryStore store(path());
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(runTask(store.allEntries()).isEmpty());
    EXPECT_TRUE(store.isOpen());
    store.close();

    RawSqlite db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), "6");
    EXPECT_EQ(db.columnNames("results"), kResultsColumns);
    EXPECT_EQ(db.columnNames("internet_results"), kInternetColumns);
    EXPECT_EQ(db.columnNames("network_labels"), (std::vector<std::string>{"network_id", "label"}));
    // No indexes beyond the primary keys (the labels' text key has its automatic one).
    EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex_%'"),
              "0");
}

TEST_F(HistorySchemaTest, EveryEarlierVersionIsUpgradedWithItsRows)
{
    {
        HistoryStore fresh(path("fresh.db"));
        runTask(fresh.allEntries());
    }
    RawSqlite freshDb(path("fresh.db"));

    for (int v = 1; v <= 5; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        const QString file = path(("v" + std::to_string(v) + ".db").c_str());
        buildOldDatabase(file, v);

        HistoryStore store(file);
        const QList<HistoryEntry> lan = runTask(store.allEntries());
        const QList<InternetHistoryEntry> internet = runTask(store.internetEntries());
        store.close();

        RawSqlite db(file);
        EXPECT_EQ(db.value("PRAGMA user_version"), "6");
        for (const char *table : {"results", "internet_results", "network_labels"}) {
            EXPECT_EQ(db.columnDefinitions(table), freshDb.columnDefinitions(table)) << table;
        }
        EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");

        HistoryEntry expected;
        expected.id = 1;
        expected.direction = QStringLiteral("received");
        expected.peerName = QStringLiteral("Desk");
        expected.peerKind = QStringLiteral("browser");
        expected.myRole = QStringLiteral("server");
        expected.dlMbps = 941.5;
        expected.ulMbps = 938.25;
        expected.pingMs = 0.75;
        expected.jitterMs = 0.125;
        expected.networkType = QStringLiteral("ethernet");
        expected.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000123);
        if (v >= 2) expected.networkId = QStringLiteral("192.168.1.0/24");
        expected.sameHost = v >= 4;
        if (v >= 5) {
            expected.link.kind = LinkKind::wifi;
            expected.link.wifiStandard = QStringLiteral("802.11ax");
            expected.link.wifiBandMhz = 5180;
            expected.link.linkRateMbps = 1201;
            expected.peerLink.kind = LinkKind::ethernet;
            expected.peerLink.linkRateMbps = 1000;
            expected.networkLabel = QStringLiteral("Home");
        }
        ASSERT_EQ(lan.size(), 1);
        EXPECT_EQ(lan[0], expected);

        ASSERT_EQ(internet.size(), v >= 3 ? 2 : v >= 2 ? 1 : 0);
        if (v >= 2) {
            const InternetHistoryEntry &older = internet.back();
            EXPECT_EQ(older.jitterMs, 3.5) << "rows from before the flag count as measured";
            EXPECT_EQ(older.networkLabel, v >= 5 ? std::optional(QStringLiteral("Home")) : std::nullopt);
            EXPECT_EQ(older.createdAt.toMSecsSinceEpoch(), 1700000000456);
        }
        if (v >= 3) {
            EXPECT_FALSE(internet.front().jitterMs.has_value());
            EXPECT_EQ(internet.front().bloatMs, 35.5);
            EXPECT_EQ(internet.front().grade, QStringLiteral("B"));
        }

        // The upgraded file takes new rows like a fresh one.
        HistoryStore again(file);
        runTask(again.insert(QStringLiteral("sent"), QStringLiteral("Laptop"), QStringLiteral("app"),
                             QStringLiteral("client"), QStringLiteral("wifi"), std::nullopt, 1, 2, 3, 4));
        EXPECT_EQ(runTask(again.allEntries()).size(), 2);
    }
}

TEST_F(HistorySchemaTest, NewerVersionIsRefusedAndLeftUnchanged)
{
    {
        RawSqlite db(path());
        db.exec("CREATE TABLE results (id INTEGER PRIMARY KEY, something_new TEXT)");
        db.exec("INSERT INTO results VALUES (1, 'future')");
        db.exec("PRAGMA user_version = 7");
    }
    const QByteArray before = fileBytes(path());
    ASSERT_FALSE(before.isEmpty());

    HistoryStore store(path());
    try {
        runTask(store.allEntries());
        FAIL() << "a version-7 file was opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("version 7"))) << e.message().toStdString();
    }
    EXPECT_FALSE(store.isOpen());
    // Writes are refused the same way, every time.
    EXPECT_THROW(runTask(store.insertInternet(1, 1, 1, std::nullopt, std::nullopt, std::nullopt,
                                              QStringLiteral("wifi"), std::nullopt)),
                 Error);
    EXPECT_THROW(runTask(store.labels().setLabel(QStringLiteral("n"), QStringLiteral("l"))), Error);

    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
}

TEST_F(HistorySchemaTest, FileThatIsNotADatabaseIsAnErrorAndKept)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    HistoryStore store(path());
    EXPECT_THROW(runTask(store.peerSummaries()), Error);
    EXPECT_EQ(fileBytes(path()), QByteArray(4096, 'x'));
}
