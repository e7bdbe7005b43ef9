#include "history/history_store.h"

#include "core/errors.h"
#include "history/history_links.h"
#include "history/history_schema.h"
#include "history/network_labels.h"
#include "platform/sqlite_database.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <limits>

namespace norvalin {

namespace {

QString col(const char *name) { return QString::fromLatin1(name); }

QDateTime createdAt(const SqlRow &row)
{
    return QDateTime::fromMSecsSinceEpoch(row.integer(col("created_at")).value_or(0));
}

double number(const SqlRow &row, const char *name) { return row.real(col(name)).value_or(0.0); }
QString text(const SqlRow &row, const char *name) { return row.text(col(name)).value_or(QString()); }

HistoryEntry lanEntryFromRow(const SqlRow &row)
{
    HistoryEntry e;
    e.id = row.integer(col("id")).value_or(0);
    e.direction = text(row, "direction");
    e.peerName = text(row, "peer_name");
    e.peerKind = text(row, "peer_kind");
    e.myRole = text(row, "my_role");
    e.dlMbps = number(row, "dl_mbps");
    e.ulMbps = number(row, "ul_mbps");
    e.pingMs = number(row, "ping_ms");
    e.jitterMs = number(row, "jitter_ms");
    e.networkType = text(row, "network_type");
    e.networkId = row.text(col("network_id"));
    e.sameHost = row.integer(col("same_host")) == 1;
    e.createdAt = createdAt(row);
    e.link = linkFromRow(row, col("link"));
    e.peerLink = linkFromRow(row, col("peer_link"));
    e.networkLabel = row.text(col("network_label"));
    return e;
}

InternetHistoryEntry internetEntryFromRow(const SqlRow &row)
{
    InternetHistoryEntry e;
    e.id = row.integer(col("id")).value_or(0);
    e.dlMbps = number(row, "dl_mbps");
    e.ulMbps = number(row, "ul_mbps");
    e.pingMs = number(row, "ping_ms");
    const std::optional<qint64> jitterKnown = row.integer(col("jitter_ms_known"));
    if (!jitterKnown || *jitterKnown != 0) {
        e.jitterMs = number(row, "jitter_ms");
    }
    e.bloatMs = row.real(col("bloat_ms"));
    e.grade = row.text(col("grade"));
    e.networkType = text(row, "network_type");
    e.networkId = row.text(col("network_id"));
    e.createdAt = createdAt(row);
    e.link = linkFromRow(row, col("link"));
    e.networkLabel = row.text(col("network_label"));
    return e;
}

// A table's rows with the label of their network, newest first.
QString labelledSelect(const QString &table, const QString &where)
{
    return QStringLiteral("SELECT r.*, l.label AS network_label FROM %1 AS r "
                          "LEFT JOIN network_labels AS l ON l.network_id = r.network_id %2 "
                          "ORDER BY r.id DESC LIMIT ?")
        .arg(table, where);
}

// Stores one row, with its series when given, and then keeps the newest 500 of its table
// and the series of those alone. All of it happens in one transaction, so a crash between
// the steps cannot leave a 501st row; the pruning has its own savepoint, so that its
// failure still keeps the new row and is then reported.
void insertAndPrune(SqliteDatabase &db, const QString &table, ResultKind kind, const SqlColumns &row,
                    const std::optional<SpeedSeries> &series)
{
    std::exception_ptr pruneFailure;
    const QString kindName = resultKindName(kind);
    db.transaction([&] {
        const qint64 id = db.insert(table, row);
        if (series && !series->isEmpty()) {
            db.insert(history_schema::samplesTable(),
                      {{col("kind"), kindName},
                       {col("result_id"), id},
                       {col("series"), QString::fromStdString(speedSeriesToJson(*series).dump())}},
                      SqliteDatabase::OnConflict::Replace);
        }
        try {
            db.savepoint([&] {
                // table is one of our own table names.
                db.execute(QStringLiteral("DELETE FROM %1 WHERE id NOT IN (SELECT id FROM %1 ORDER BY id DESC LIMIT ?)")
                               .arg(table),
                           {qint64(history_schema::kMaxRowsPerTable)});
                db.execute(QStringLiteral("DELETE FROM %1 WHERE kind = ? AND result_id NOT IN (SELECT id FROM %2)")
                               .arg(history_schema::samplesTable(), table),
                           {kindName});
            });
        } catch (...) {
            if (!db.inTransaction()) {
                throw; // the failure took the insert with it
            }
            pruneFailure = std::current_exception();
        }
    });
    if (pruneFailure) {
        std::rethrow_exception(pruneFailure);
    }
}

} // namespace

QString resultKindName(ResultKind kind)
{
    return kind == ResultKind::lan ? QStringLiteral("lan") : QStringLiteral("internet");
}

std::optional<ResultKind> resultKindFromName(const QString &name)
{
    for (ResultKind kind : {ResultKind::lan, ResultKind::internet}) {
        if (resultKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

HistoryStore::HistoryStore(QObject *parent)
    : QObject(parent)
{
}

HistoryStore::HistoryStore(QString databasePath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(databasePath))
{
}

HistoryStore::~HistoryStore() = default;

QString HistoryStore::databasePath() const
{
    if (m_path) {
        return *m_path;
    }
    const QString dir = SqliteDatabase::defaultDirectory();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + history_schema::fileName();
}

SqliteDatabase &HistoryStore::open()
{
    if (m_db) {
        return *m_db;
    }
    const QString path = databasePath();
    if (path.isEmpty()) {
        throw Error::generic(QStringLiteral("no place for the history database: neither XDG_DATA_HOME nor HOME is set"));
    }
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        throw Error::generic(QStringLiteral("cannot create the directory %1 for the history database").arg(dir));
    }
    auto db = SqliteDatabase::open(path, history_schema::kVersion, history_schema::create, history_schema::upgrade);
    history_schema::ensureSamplesTable(*db);
    m_db = std::move(db);
    return *m_db;
}

void HistoryStore::close() { m_db.reset(); }

NetworkLabels &HistoryStore::labels()
{
    if (!m_labels) {
        m_labels = std::make_unique<NetworkLabels>([this]() -> SqliteDatabase & { return open(); });
    }
    return *m_labels;
}

QCoro::Task<void> HistoryStore::insert(QString direction, QString peerName, QString peerKind, QString myRole,
                                       QString networkType, std::optional<QString> networkId, double dlMbps,
                                       double ulMbps, double pingMs, double jitterMs, LanResultExtras extras)
{
    SqliteDatabase &db = open();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SqlColumns row = {
        {col("direction"), direction},
        {col("peer_name"), peerName},
        {col("peer_kind"), peerKind},
        {col("my_role"), myRole},
        {col("dl_mbps"), dlMbps},
        {col("ul_mbps"), ulMbps},
        {col("ping_ms"), pingMs},
        {col("jitter_ms"), jitterMs},
        {col("network_type"), networkType},
        {col("network_id"), sqlValue(networkId)},
        {col("same_host"), qint64(extras.sameHost ? 1 : 0)},
    };
    addLinkColumns(row, col("link"), extras.link, true);
    addLinkColumns(row, col("peer_link"), extras.peerLink, false);
    row.emplace_back(col("created_at"), now);
    insertAndPrune(db, history_schema::resultsTable(), ResultKind::lan, row, extras.series);
    Q_EMIT resultStored();
    co_return;
}

QCoro::Task<void> HistoryStore::insertInternet(double dlMbps, double ulMbps, double pingMs,
                                               std::optional<double> jitterMs, std::optional<double> bloatMs,
                                               std::optional<QString> grade, QString networkType,
                                               std::optional<QString> networkId, std::optional<LinkInfo> link,
                                               std::optional<SpeedSeries> series)
{
    SqliteDatabase &db = open();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SqlColumns row = {
        {col("dl_mbps"), dlMbps},
        {col("ul_mbps"), ulMbps},
        {col("ping_ms"), pingMs},
        {col("jitter_ms"), jitterMs ? SqlValue(*jitterMs) : SqlValue(qint64(0))},
        {col("jitter_ms_known"), qint64(jitterMs ? 1 : 0)},
        {col("bloat_ms"), sqlValue(bloatMs)},
        {col("grade"), sqlValue(grade)},
        {col("network_type"), networkType},
        {col("network_id"), sqlValue(networkId)},
    };
    addLinkColumns(row, col("link"), link, true);
    row.emplace_back(col("created_at"), now);
    insertAndPrune(db, history_schema::internetTable(), ResultKind::internet, row, series);
    Q_EMIT resultStored();
    co_return;
}

QCoro::Task<QList<HistoryEntry>> HistoryStore::allEntries(int limit)
{
    const QList<SqlRow> rows = open().query(labelledSelect(history_schema::resultsTable(), QString()), {qint64(limit)});
    QList<HistoryEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow &row : rows) {
        entries.push_back(lanEntryFromRow(row));
    }
    co_return entries;
}

QCoro::Task<QList<InternetHistoryEntry>> HistoryStore::internetEntries()
{
    const QList<SqlRow> rows =
        open().query(labelledSelect(history_schema::internetTable(), QString()), {qint64(kInternetEntryLimit)});
    QList<InternetHistoryEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow &row : rows) {
        entries.push_back(internetEntryFromRow(row));
    }
    co_return entries;
}

QCoro::Task<std::optional<HistoryEntry>> HistoryStore::lanEntry(qint64 id)
{
    const QList<SqlRow> rows =
        open().query(labelledSelect(history_schema::resultsTable(), QStringLiteral("WHERE r.id = ?")), {id, qint64(1)});
    co_return rows.isEmpty() ? std::nullopt : std::optional<HistoryEntry>(lanEntryFromRow(rows.front()));
}

QCoro::Task<std::optional<InternetHistoryEntry>> HistoryStore::internetEntry(qint64 id)
{
    const QList<SqlRow> rows =
        open().query(labelledSelect(history_schema::internetTable(), QStringLiteral("WHERE r.id = ?")), {id, qint64(1)});
    co_return rows.isEmpty() ? std::nullopt : std::optional<InternetHistoryEntry>(internetEntryFromRow(rows.front()));
}

QCoro::Task<std::optional<SpeedSeries>> HistoryStore::series(ResultKind kind, qint64 id)
{
    const QList<SqlRow> rows =
        open().query(QStringLiteral("SELECT series FROM %1 WHERE kind = ? AND result_id = ?").arg(history_schema::samplesTable()),
                     {resultKindName(kind), id});
    if (rows.isEmpty()) co_return std::nullopt;
    const std::string text = rows.front().text(col("series")).value_or(QString()).toStdString();
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    co_return value.is_discarded() ? std::nullopt : speedSeriesFromJson(value);
}

QCoro::Task<QList<PeerSummary>> HistoryStore::peerSummaries()
{
    SqliteDatabase &db = open();
    QList<PeerSummary> summaries;
    // One read transaction: a writer in another process cannot prune a group's newest
    // row between the grouped query and the reads that follow it.
    db.transaction(
        [&] {
            const QList<SqlRow> groups = db.query(QStringLiteral(
                "SELECT peer_name, COUNT(*) AS test_count, MAX(dl_mbps) AS best_dl, MAX(ul_mbps) AS best_ul, "
                "MAX(id) AS latest_id FROM results GROUP BY peer_name ORDER BY latest_id DESC"));
            for (const SqlRow &group : groups) {
                const QString peerName = text(group, "peer_name");
                const QList<SqlRow> latest = db.query(labelledSelect(history_schema::resultsTable(),
                                                                     QStringLiteral("WHERE r.id = ?")),
                                                      {group.value(col("latest_id")), qint64(1)});
                if (latest.isEmpty()) {
                    continue;
                }
                PeerSummary summary;
                summary.peerName = peerName;
                summary.testCount = int(group.integer(col("test_count")).value_or(0));
                summary.bestDlMbps = number(group, "best_dl");
                summary.bestUlMbps = number(group, "best_ul");
                summary.latest = lanEntryFromRow(latest.front());
                const QList<SqlRow> recent = db.query(
                    QStringLiteral("SELECT dl_mbps FROM results WHERE peer_name = ? ORDER BY id DESC LIMIT 20"),
                    {peerName});
                for (const SqlRow &r : recent) {
                    summary.recentDlMbps.push_back(number(r, "dl_mbps"));
                }
                summaries.push_back(std::move(summary));
            }
        },
        false);
    co_return summaries;
}

} // namespace norvalin
