#pragma once
// The layout of the history database and the steps that create it or bring an older
// file up to date. Version 6 is the current one.
#include <QString>

namespace norvalin {

class SqliteDatabase;

namespace history_schema {

inline constexpr int kVersion = 6;
inline constexpr int kMaxRowsPerTable = 500;

QString fileName();            // "norvalin_history.db"
QString resultsTable();        // "results"
QString internetTable();       // "internet_results"
QString labelsTable();         // "network_labels"

// A new, empty database: every table with its columns in their final order.
void create(SqliteDatabase &db);
// An existing database of oldVersion (1 to 5): each later block in turn.
void upgrade(SqliteDatabase &db, int oldVersion);

} // namespace history_schema
} // namespace norvalin
