#pragma once
// Every stored result as one CSV text: CR LF line ends, quoted where needed, guarded
// against spreadsheet formulas.
#include "history/history_entries.h"

#include <QList>
#include <QString>

namespace norvalin {

// The header and one row per entry, newest first (LAN before internet at equal times).
QString toCsv(const QList<HistoryEntry> &lanEntries, const QList<InternetHistoryEntry> &internetEntries);

// A text that a spreadsheet would read as a formula ("=", "+", "-" or "@" after any
// leading white space) gets a leading single quote.
QString csvSafeText(const QString &text);
// Double quotes around a text with a comma, double quote, CR or LF, or white space at
// either end; inner double quotes doubled.
QString csvField(const QString &text);

} // namespace norvalin
