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
QString samplesTable();        // "result_samples"

// The table that keeps how each test went beside its row (its kind, "lan" or "internet",
// the row's id and the series as JSON). It is not part of any version's layout: it is
// created whenever it is missing, so the version of a file stays what its columns say and
// a reader that does not know the table is not disturbed by it.
void ensureSamplesTable(SqliteDatabase &db);

// A new, empty database: every table with its columns in their final order.
void create(SqliteDatabase &db);
// An existing database of oldVersion (1 to 5): each later block in turn.
void upgrade(SqliteDatabase &db, int oldVersion);

} // namespace history_schema
} // namespace norvalin
