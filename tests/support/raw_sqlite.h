#pragma once
// Direct access to an SQLite file for tests: builds fixtures and inspects what the code
// under test wrote, without going through the application's own database layer.
#include <QString>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvalin::test {

class RawSqlite {
public:
    using Row = std::vector<std::optional<std::string>>; // NULL is nullopt

    explicit RawSqlite(const QString &path)
    {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error("open " + path.toStdString() + ": " + message);
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawSqlite() { sqlite3_close(m_db); }
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    void exec(const std::string &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in: " + sql);
        }
    }

    std::vector<Row> rows(const std::string &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql);
        }
        std::vector<Row> result;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    row.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
                }
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql);
        }
        return result;
    }

    // The first column of the first row ("" for none or NULL).
    std::string value(const std::string &sql)
    {
        const auto result = rows(sql);
        return result.empty() || result[0].empty() || !result[0][0] ? std::string() : *result[0][0];
    }

    std::vector<std::string> columnNames(const std::string &table)
    {
        std::vector<std::string> names;
        for (const Row &row : rows("PRAGMA table_info(" + table + ")")) {
            names.push_back(row[1].value_or(""));
        }
        return names;
    }

    // name, type, notnull, default and pk of every column, as one text each.
    std::vector<std::string> columnDefinitions(const std::string &table)
    {
        std::vector<std::string> defs;
        for (const Row &row : rows("PRAGMA table_info(" + table + ")")) {
            std::string def;
            for (size_t i = 1; i < row.size(); ++i) {
                def += (i > 1 ? "|" : "") + row[i].value_or("NULL");
            }
            defs.push_back(def);
        }
        return defs;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace norvalin::test
