#pragma once
// The delivery of the history as CSV (its text is history_csv.h): a file in the user's
// Downloads folder or home directory, otherwise the system clipboard.
#include "history/history_csv.h"
#include "history/history_entries.h"
#include "history/history_store.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class CsvDelivery { file, clipboard };

struct CsvExportResult {
    CsvDelivery delivery = CsvDelivery::clipboard;
    std::optional<QString> path; // the written file, for CsvDelivery::file
};

// "norvalin-history-YYYYMMDD-hhmmss.csv" of the moment, in UTC.
QString csvFileName(const QDateTime &time);

// The Downloads folder of the home directory if it exists, else the home directory if
// it exists, else none. The arguments default to the process's environment, this
// platform and a test of the file system.
std::optional<QString> defaultExportDirectory(std::optional<QProcessEnvironment> environment = std::nullopt,
                                              std::optional<bool> isWindows = std::nullopt,
                                              std::function<bool(const QString &)> directoryExists = {});

// Writes text (CSV or JSON) as UTF-8 (no byte-order mark) to directory/name, replacing any file of
// that name, and flushes it to the disk; gives the file's path.
QCoro::Task<QString> writeCsv(QString directory, QString name, QString text);

// The file in the export directory, or, when there is none or writing fails, the
// clipboard. Throws only when the clipboard fails too.
QCoro::Task<CsvExportResult> deliverCsv(QString text, QDateTime now);

// The history screen's export: every stored result, delivered; gives the message to
// show ("No results to export yet.", "Saved 2 results to ...", "Couldn't export history.").
QCoro::Task<QString> exportHistory(HistoryStore &store, QDateTime now);

// One stored test, named as "lan:ID", "internet:ID" or a bare ID (a LAN row).
struct StoredTestId {
    ResultKind kind = ResultKind::lan;
    qint64 id = 0;
};
std::optional<StoredTestId> parseStoredTestId(const QString &text);

// "norvalin-test-{kind}-{id}-YYYYMMDD-hhmmss.json" of the moment, in UTC.
QString testJsonFileName(StoredTestId test, const QDateTime &time);

// One stored test as JSON: {"kind": "lan"|"internet", "result": the row as the history's
// JSON writes it, the latency-under-load keys of its probes (null without any), "samples":
// its series (null for a row kept without one)}. Nothing when there is no such row.
QCoro::Task<std::optional<nlohmann::ordered_json>> storedTestJson(HistoryStore &store, StoredTestId test);

// The document as a file holds it: indented, ending with a newline.
QString storedTestText(const nlohmann::ordered_json &document);

// The history screen's export of one test: a JSON file where the CSV goes, else the
// clipboard; gives the message to show ("Saved this test to ...", "Couldn't export this test.").
QCoro::Task<QString> exportStoredTest(HistoryStore &store, StoredTestId test, QDateTime now);

} // namespace norvalin
