#include "platform/sqlite_database.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <map>
#include <sqlite3.h>

namespace norvalin {

namespace {

constexpr int kBusyTimeoutMs = 3000;

// Live connections by absolute path, so that every opener of a file shares one.
std::map<QString, std::weak_ptr<SqliteDatabase>> &openConnections()
{
    static std::map<QString, std::weak_ptr<SqliteDatabase>> connections;
    return connections;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<qint64> truncated(double value)
{
    const double t = std::trunc(value);
    // The upper bound is exclusive: 2^63 itself is not representable as qint64.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(t);
}

} // namespace

SqlValue sqlValue(const std::optional<QString> &text) { return text ? SqlValue(*text) : sqlNull(); }
SqlValue sqlValue(const std::optional<double> &number) { return number ? SqlValue(*number) : sqlNull(); }
SqlValue sqlValue(const std::optional<int> &number) { return number ? SqlValue(qint64(*number)) : sqlNull(); }

// ---- SqlRow -------------------------------------------------------------------------

SqlRow::SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values)
    : m_names(std::move(names))
    , m_values(std::move(values))
{
}

const SqlValue *SqlRow::find(const QString &name) const
{
    for (size_t i = 0; i < m_names->size(); ++i) {
        if ((*m_names)[i] == name) {
            return &m_values[i];
        }
    }
    return nullptr;
}

const SqlValue &SqlRow::value(const QString &name) const
{
    static const SqlValue null;
    const SqlValue *v = find(name);
    return v ? *v : null;
}

bool SqlRow::isNull(const QString &name) const { return std::holds_alternative<std::monostate>(value(name)); }

std::optional<QString> SqlRow::text(const QString &name) const
{
    const SqlValue &v = value(name);
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (auto i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (auto d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    return std::nullopt;
}

std::optional<double> SqlRow::real(const QString &name) const
{
    const SqlValue &v = value(name);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<qint64>(&v)) return double(*i);
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        const double parsed = s->trimmed().toDouble(&ok);
        if (ok) return parsed;
    }
    return std::nullopt;
}

std::optional<qint64> SqlRow::integer(const QString &name) const
{
    const SqlValue &v = value(name);
    if (auto i = std::get_if<qint64>(&v)) return *i;
    if (auto r = real(name)) return truncated(*r);
    return std::nullopt;
}

// ---- Statement ----------------------------------------------------------------------

class SqliteDatabase::Statement {
public:
    Statement(const SqliteDatabase &db, const QString &sql, const QList<SqlValue> &params)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        sqlite3_stmt *prepared = nullptr;
        const int rc = sqlite3_prepare_v2(db.m_db, text.constData(), int(text.size()), &prepared, &tail);
        m_stmt.reset(prepared);
        if (rc != SQLITE_OK) {
            db.fail(QString());
        }
        if (!m_stmt || !QByteArray(tail).trimmed().isEmpty()) {
            throw Error::state(QStringLiteral("%1: one statement expected, got: %2").arg(db.m_path, sql));
        }
        if (sqlite3_bind_parameter_count(m_stmt.get()) != params.size()) {
            throw Error::state(QStringLiteral("%1: %2 parameters given for: %3")
                                   .arg(db.m_path).arg(params.size()).arg(sql));
        }
        for (int i = 0; i < params.size(); ++i) {
            bind(i + 1, params[i]);
        }
    }

    // Gives true while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        m_db.fail(QString());
    }

    SqlRow row(const std::shared_ptr<const std::vector<QString>> &names) const
    {
        std::vector<SqlValue> values;
        values.reserve(names->size());
        for (int i = 0; i < int(names->size()); ++i) {
            values.push_back(column(i));
        }
        return SqlRow(names, std::move(values));
    }

    std::shared_ptr<const std::vector<QString>> columnNames() const
    {
        auto names = std::make_shared<std::vector<QString>>();
        for (int i = 0; i < sqlite3_column_count(m_stmt.get()); ++i) {
            names->push_back(QString::fromUtf8(sqlite3_column_name(m_stmt.get(), i)));
        }
        return names;
    }

private:
    void bind(int index, const SqlValue &value)
    {
        int rc = SQLITE_OK;
        if (auto i = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(m_stmt.get(), index, *i);
        } else if (auto d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(m_stmt.get(), index, *d);
        } else if (auto s = std::get_if<QString>(&value)) {
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text(m_stmt.get(), index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(m_stmt.get(), index);
        }
        if (rc != SQLITE_OK) {
            m_db.fail(QString());
        }
    }

    SqlValue column(int i) const
    {
        switch (sqlite3_column_type(m_stmt.get(), i)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_stmt.get(), i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt.get(), i);
        case SQLITE_NULL:
            return sqlNull();
        default: {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt.get(), i));
            return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt.get(), i));
        }
        }
    }

    struct Finalize {
        void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
    };

    const SqliteDatabase &m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
};

// ---- SqliteDatabase -----------------------------------------------------------------

SqliteDatabase::SqliteDatabase(QString path)
    : m_path(std::move(path))
{
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_db);
    auto &connections = openConnections();
    auto it = connections.find(m_path);
    if (it != connections.end() && it->second.expired()) {
        connections.erase(it);
    }
}

QString SqliteDatabase::defaultDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        return {};
    }
    return base + QStringLiteral("/norvalin");
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path, int version, const CreateStep &create,
                                                     const UpgradeStep &upgrade)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    auto &connections = openConnections();
    if (auto it = connections.find(absolute); it != connections.end()) {
        if (auto existing = it->second.lock()) {
            return existing;
        }
    }
    std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(absolute));
    const QByteArray file = QFile::encodeName(absolute);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(file.constData(), &db->m_db, flags, nullptr) != SQLITE_OK) {
        db->fail(QStringLiteral("cannot open: "));
    }
    sqlite3_busy_timeout(db->m_db, kBusyTimeoutMs);
    // Every commit reaches the disk before it returns.
    db->execute(QStringLiteral("PRAGMA synchronous = FULL"));
    db->migrate(version, create, upgrade);
    connections[absolute] = db;
    return db;
}

void SqliteDatabase::migrate(int version, const CreateStep &create, const UpgradeStep &upgrade)
{
    auto refuseUnknown = [this, version](int found) {
        if (found > version) {
            throw Error::generic(QStringLiteral("%1 has schema version %2, newer than version %3 that this "
                                                "application reads; the file was left unchanged")
                                     .arg(m_path).arg(found).arg(version));
        }
        if (found < 0) {
            throw Error::generic(QStringLiteral("%1 has unknown schema version %2; the file was left unchanged")
                                     .arg(m_path).arg(found));
        }
    };
    // A first look without any lock that could write: a newer file is never touched.
    const int seen = userVersion();
    refuseUnknown(seen);
    if (seen == version) {
        return;
    }
    transaction([&] {
        // Read again under the write lock: another process may have upgraded meanwhile.
        const int current = userVersion();
        refuseUnknown(current);
        if (current == version) {
            return;
        }
        if (current == 0) {
            create(*this);
        } else {
            upgrade(*this, current);
        }
        execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    });
}

void SqliteDatabase::fail(const QString &what) const
{
    const char *message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    throw Error::generic(QStringLiteral("%1: %2%3").arg(m_path, what, QString::fromUtf8(message)));
}

int SqliteDatabase::execute(const QString &sql, const QList<SqlValue> &params)
{
    Statement statement(*this, sql, params);
    while (statement.step()) {
    }
    return sqlite3_changes(m_db);
}

qint64 SqliteDatabase::insert(const QString &table, const SqlColumns &columns, OnConflict onConflict)
{
    QStringList names;
    QStringList marks;
    QList<SqlValue> values;
    for (const auto &[name, value] : columns) {
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        values << value;
    }
    const QString verb = onConflict == OnConflict::Replace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT");
    execute(QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                .arg(verb, quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    return sqlite3_last_insert_rowid(m_db);
}

QList<SqlRow> SqliteDatabase::query(const QString &sql, const QList<SqlValue> &params)
{
    Statement statement(*this, sql, params);
    const auto names = statement.columnNames();
    QList<SqlRow> rows;
    while (statement.step()) {
        rows.push_back(statement.row(names));
    }
    return rows;
}

int SqliteDatabase::userVersion()
{
    const QList<SqlRow> rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : int(rows.front().integer(QStringLiteral("user_version")).value_or(0));
}

void SqliteDatabase::transaction(const std::function<void()> &body, bool write)
{
    if (inTransaction()) {
        body(); // already inside one: it belongs to the outer transaction
        return;
    }
    execute(write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    try {
        body();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (inTransaction()) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

void SqliteDatabase::savepoint(const std::function<void()> &body)
{
    execute(QStringLiteral("SAVEPOINT nested"));
    try {
        body();
    } catch (...) {
        // A failure that ended the whole transaction leaves no savepoint to return to.
        if (inTransaction()) {
            sqlite3_exec(m_db, "ROLLBACK TO nested", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE nested", nullptr, nullptr, nullptr);
        }
        throw;
    }
    execute(QStringLiteral("RELEASE nested"));
}

bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

} // namespace norvalin
