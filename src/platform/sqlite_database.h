#pragma once
// A small RAII layer over the SQLite C API: one connection per database file, schema
// versions kept in PRAGMA user_version with create and upgrade steps, statements with
// bound parameters only, and rows read back by column name. Every failure is thrown as
// a norvalin::Error whose message names the file.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace norvalin {

// One SQL value: NULL, an integer, a real number or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

inline SqlValue sqlNull() { return std::monostate{}; }
SqlValue sqlValue(const std::optional<QString> &text);
SqlValue sqlValue(const std::optional<double> &number);
SqlValue sqlValue(const std::optional<int> &number);

// One result row; values are found by the column's name as the query gave it.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values);

    bool hasColumn(const QString &name) const { return find(name) != nullptr; }
    // The value of a column; NULL also when the row has no such column.
    const SqlValue &value(const QString &name) const;
    bool isNull(const QString &name) const;
    std::optional<QString> text(const QString &name) const;  // NULL: absent; numbers in text form
    std::optional<double> real(const QString &name) const;   // NULL or not a number: absent
    std::optional<qint64> integer(const QString &name) const; // reals truncated toward zero

private:
    const SqlValue *find(const QString &name) const;

    std::shared_ptr<const std::vector<QString>> m_names;
    std::vector<SqlValue> m_values;
};

using SqlColumns = std::vector<std::pair<QString, SqlValue>>;

class SqliteDatabase {
public:
    using CreateStep = std::function<void(SqliteDatabase &)>;
    using UpgradeStep = std::function<void(SqliteDatabase &, int oldVersion)>;

    enum class OnConflict { Abort, Replace };

    // Opens (creating it if needed) the file at path and brings it to version: the create
    // step for a new database (version 0), the upgrade step for an older one, both inside
    // one transaction that also sets the version. A database of a higher version than
    // asked for is refused and left untouched. While a connection to the same path is
    // alive, it is returned instead of a new one.
    static std::shared_ptr<SqliteDatabase> open(const QString &path, int version, const CreateStep &create,
                                                const UpgradeStep &upgrade);

    // The directory where the application keeps its databases:
    // $XDG_DATA_HOME/norvalin (~/.local/share/norvalin by default).
    static QString defaultDirectory();

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    const QString &path() const { return m_path; }

    // Runs one statement; gives the number of rows it changed.
    int execute(const QString &sql, const QList<SqlValue> &params = {});
    // Inserts one row given as column values; gives the new row's id. Table and column
    // names are the caller's own constants, never outside input.
    qint64 insert(const QString &table, const SqlColumns &columns, OnConflict onConflict = OnConflict::Abort);
    QList<SqlRow> query(const QString &sql, const QList<SqlValue> &params = {});
    int userVersion();

    // Runs body inside BEGIN IMMEDIATE (writes) or BEGIN (reads) ... COMMIT; any
    // exception rolls the transaction back and is passed on.
    void transaction(const std::function<void()> &body, bool write = true);
    // Runs body inside a savepoint of the open transaction; an exception undoes only
    // what body did, and is passed on.
    void savepoint(const std::function<void()> &body);
    bool inTransaction() const;

private:
    explicit SqliteDatabase(QString path);
    void migrate(int version, const CreateStep &create, const UpgradeStep &upgrade);
    [[noreturn]] void fail(const QString &what) const;

    class Statement;

    QString m_path;
    sqlite3 *m_db = nullptr;
};

} // namespace norvalin
