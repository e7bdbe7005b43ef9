#include "history/history_schema.h"

#include "platform/sqlite_database.h"

#include <QStringList>

namespace norvalin::history_schema {

namespace {

// The columns that version 1 had, plus network_id (added in version 2).
const char *const kCreateResults =
    "CREATE TABLE IF NOT EXISTS results ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "direction TEXT NOT NULL CHECK (direction IN ('sent', 'received')), "
    "peer_name TEXT NOT NULL, "
    "peer_kind TEXT NOT NULL CHECK (peer_kind IN ('app', 'browser')), "
    "my_role TEXT NOT NULL CHECK (my_role IN ('client', 'server')), "
    "dl_mbps REAL NOT NULL, "
    "ul_mbps REAL NOT NULL, "
    "ping_ms REAL NOT NULL, "
    "jitter_ms REAL NOT NULL, "
    "network_type TEXT NOT NULL, "
    "created_at INTEGER NOT NULL, "
    "network_id TEXT)";

const char *const kAddNetworkId = "ALTER TABLE results ADD COLUMN network_id TEXT";

const char *const kCreateInternet =
    "CREATE TABLE IF NOT EXISTS internet_results ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "dl_mbps REAL NOT NULL, "
    "ul_mbps REAL NOT NULL, "
    "ping_ms REAL NOT NULL, "
    "jitter_ms REAL NOT NULL, "
    "bloat_ms REAL, "
    "grade TEXT, "
    "network_type TEXT NOT NULL, "
    "network_id TEXT, "
    "created_at INTEGER NOT NULL)";

const char *const kAddJitterKnown = "ALTER TABLE internet_results ADD COLUMN jitter_ms_known INTEGER NOT NULL DEFAULT 1";
const char *const kAddSameHost = "ALTER TABLE results ADD COLUMN same_host INTEGER NOT NULL DEFAULT 0";

const char *const kAddLinkColumns[] = {
    "ALTER TABLE results ADD COLUMN link_kind TEXT",
    "ALTER TABLE results ADD COLUMN link_wifi_standard TEXT",
    "ALTER TABLE results ADD COLUMN link_band_mhz INTEGER",
    "ALTER TABLE results ADD COLUMN link_rate_mbps INTEGER",
    "ALTER TABLE results ADD COLUMN link_cellular_gen TEXT",
    "ALTER TABLE results ADD COLUMN link_carrier TEXT",
    "ALTER TABLE results ADD COLUMN peer_link_kind TEXT",
    "ALTER TABLE results ADD COLUMN peer_link_wifi_standard TEXT",
    "ALTER TABLE results ADD COLUMN peer_link_band_mhz INTEGER",
    "ALTER TABLE results ADD COLUMN peer_link_rate_mbps INTEGER",
    "ALTER TABLE internet_results ADD COLUMN link_kind TEXT",
    "ALTER TABLE internet_results ADD COLUMN link_wifi_standard TEXT",
    "ALTER TABLE internet_results ADD COLUMN link_band_mhz INTEGER",
    "ALTER TABLE internet_results ADD COLUMN link_rate_mbps INTEGER",
    "ALTER TABLE internet_results ADD COLUMN link_cellular_gen TEXT",
    "ALTER TABLE internet_results ADD COLUMN link_carrier TEXT",
};

const char *const kCreateLabels =
    "CREATE TABLE IF NOT EXISTS network_labels (network_id TEXT PRIMARY KEY, label TEXT NOT NULL)";

const char *const kAddLinkNotes[] = {
    "ALTER TABLE results ADD COLUMN link_note TEXT",
    "ALTER TABLE internet_results ADD COLUMN link_note TEXT",
};

const char *const kCreateSamples =
    "CREATE TABLE IF NOT EXISTS result_samples ("
    "kind TEXT NOT NULL CHECK (kind IN ('lan', 'internet')), "
    "result_id INTEGER NOT NULL, "
    "series TEXT NOT NULL, "
    "PRIMARY KEY (kind, result_id))";

void run(SqliteDatabase &db, const char *sql) { db.execute(QString::fromLatin1(sql)); }

// The blocks of version 3 and later are the same for a new and an old database.
void fromVersion3(SqliteDatabase &db, int oldVersion)
{
    if (oldVersion < 3) {
        run(db, kAddJitterKnown);
    }
    if (oldVersion < 4) {
        run(db, kAddSameHost);
    }
    if (oldVersion < 5) {
        for (const char *sql : kAddLinkColumns) {
            run(db, sql);
        }
        run(db, kCreateLabels);
    }
    if (oldVersion < 6) {
        for (const char *sql : kAddLinkNotes) {
            run(db, sql);
        }
    }
}

} // namespace

QString fileName() { return QStringLiteral("norvalin_history.db"); }
QString resultsTable() { return QStringLiteral("results"); }
QString internetTable() { return QStringLiteral("internet_results"); }
QString labelsTable() { return QStringLiteral("network_labels"); }
QString samplesTable() { return QStringLiteral("result_samples"); }

void ensureSamplesTable(SqliteDatabase &db) { run(db, kCreateSamples); }

void create(SqliteDatabase &db)
{
    run(db, kCreateResults);
    run(db, kCreateInternet);
    fromVersion3(db, 0);
}

void upgrade(SqliteDatabase &db, int oldVersion)
{
    if (oldVersion < 2) {
        run(db, kAddNetworkId);
        run(db, kCreateInternet);
    }
    fromVersion3(db, oldVersion);
}

} // namespace norvalin::history_schema
