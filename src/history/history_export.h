#pragma once
// Every stored result as one CSV text (CR LF line ends, quoted where needed, guarded
// against spreadsheet formulas), and its delivery: a file in the user's Downloads folder
// or home directory, otherwise the system clipboard.
#include "history/history_entries.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class HistoryStore;

enum class CsvDelivery { file, clipboard };

struct CsvExportResult {
    CsvDelivery delivery = CsvDelivery::clipboard;
    std::optional<QString> path; // the written file, for CsvDelivery::file
};

// The header and one row per entry, newest first (LAN before internet at equal times).
QString toCsv(const QList<HistoryEntry> &lanEntries, const QList<InternetHistoryEntry> &internetEntries);

// A text that a spreadsheet would read as a formula ("=", "+", "-" or "@" after any
// leading white space) gets a leading single quote.
QString csvSafeText(const QString &text);
// Double quotes around a text with a comma, double quote, CR or LF, or white space at
// either end; inner double quotes doubled.
QString csvField(const QString &text);
// "norvalin-history-YYYYMMDD-hhmmss.csv" of the moment, in UTC.
QString csvFileName(const QDateTime &time);

// The Downloads folder of the home directory if it exists, else the home directory if
// it exists, else none. The arguments default to the process's environment, this
// platform and a test of the file system.
std::optional<QString> defaultExportDirectory(std::optional<QProcessEnvironment> environment = std::nullopt,
                                              std::optional<bool> isWindows = std::nullopt,
                                              std::function<bool(const QString &)> directoryExists = {});

// Writes text as UTF-8 (no byte-order mark) to directory/name, replacing any file of
// that name, and flushes it to the disk; gives the file's path.
QCoro::Task<QString> writeCsv(QString directory, QString name, QString text);

// The file in the export directory, or, when there is none or writing fails, the
// clipboard. Throws only when the clipboard fails too.
QCoro::Task<CsvExportResult> deliverCsv(QString text, QDateTime now);

// The history screen's export: every stored result, delivered; gives the message to
// show ("No results to export yet.", "Saved 2 results to ...", "Couldn't export history.").
QCoro::Task<QString> exportHistory(HistoryStore &store, QDateTime now);

} // namespace norvalin
