#pragma once
// The wording of the history page's peer cards and their rows.
#include "history/history_entries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace norvalin {

// "{count} test{s} • last {when}".
QString peerCountLine(const PeerSummary &summary, const QDateTime &now);
// The stored words ("app" or "browser"; "sent" or "received") as a person reads them; the
// stored words themselves stay as they are in the database, the CSV and the JSON.
QString peerKindWords(const QString &peerKind);
QString directionWords(const QString &direction);
// The chips under a card, as people read them: the peer kind, "sent" or "received", and
// "same device".
QStringList peerChips(const HistoryEntry &latest);
// A row of an expanded card.
QString entryTitle(const HistoryEntry &entry);
QString entrySubtitle(const HistoryEntry &entry, const QDateTime &now);
// Figures as the page writes them: "412.4" ("412,4" in German), and whole milliseconds.
QString historyDecimal(double value);
QString historyWholeMs(double value);

} // namespace norvalin
