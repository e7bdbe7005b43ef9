#include "history/history_copy.h"

#include "core/formatting.h"
#include "core/relative_time.h"

#include <QCoreApplication>
#include <cmath>

namespace norvalin {

QString historyDecimal(double value) { return figureLocale().toString(std::isfinite(value) ? value : 0.0, 'f', 1); }
QString historyWholeMs(double value) { return figureLocale().toString(qint64(std::isfinite(value) ? std::llround(value) : 0)); }

QString peerCountLine(const PeerSummary &summary, const QDateTime &now)
{
    //: A history card's second line: how many tests were run with that device, then how long ago the newest was ("2m ago").
    return QCoreApplication::translate("HistoryScreen", "%n tests • last %1", "", summary.testCount)
        .arg(relativeTime(summary.latest.createdAt, now));
}

QString peerKindWords(const QString &peerKind)
{
    //: The kind of peer of a history card: the other device ran Norvalin.
    if (peerKind == QStringLiteral("app")) return QCoreApplication::translate("HistoryScreen", "app");
    //: The kind of peer of a history card: the other device tested from a web browser.
    if (peerKind == QStringLiteral("browser")) return QCoreApplication::translate("HistoryScreen", "browser");
    return peerKind;
}

QString directionWords(const QString &direction)
{
    //: A history entry's direction: this device ran the test against the other one.
    if (direction == QStringLiteral("sent")) return QCoreApplication::translate("HistoryScreen", "sent");
    //: A history entry's direction: the other device ran the test against this one.
    if (direction == QStringLiteral("received")) return QCoreApplication::translate("HistoryScreen", "received");
    return direction;
}

QStringList peerChips(const HistoryEntry &latest)
{
    QStringList chips{peerKindWords(latest.peerKind),
                      directionWords(latest.direction == QStringLiteral("sent") ? QStringLiteral("sent")
                                                                                : QStringLiteral("received"))};
    //: A chip on a history card: the test ran between two programs on this one device.
    if (latest.sameHost) chips << QCoreApplication::translate("HistoryScreen", "same device");
    return chips;
}

QString entryTitle(const HistoryEntry &entry)
{
    return QStringLiteral("%1 / %2 Mbps").arg(historyDecimal(entry.dlMbps), historyDecimal(entry.ulMbps));
}

QString entrySubtitle(const HistoryEntry &entry, const QDateTime &now)
{
    // Separate facts side by side, each worded on its own.
    QStringList parts{directionWords(entry.direction), relativeTime(entry.createdAt, now)};
    if (entry.sameHost) parts << QCoreApplication::translate("HistoryScreen", "same device");
    parts << entry.link.displaySummary();
    return parts.join(QStringLiteral(" • "));
}

} // namespace norvalin
