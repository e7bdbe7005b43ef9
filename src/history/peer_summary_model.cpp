#include "history/peer_summary_model.h"

#include "core/link_chip.h"
#include "history/history_copy.h"

#include <algorithm>

namespace norvalin {

int PeerSummaryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> PeerSummaryModel::roleNames() const
{
    return {{PeerNameRole, "peerName"},   {CountLineRole, "countLine"},       {DownloadRole, "download"},
            {BestDownloadRole, "bestDownload"}, {UploadRole, "upload"},       {BestUploadRole, "bestUpload"},
            {PingRole, "ping"},           {LinkRole, "link"},                 {NetworkLabelRole, "networkLabel"},
            {SameHostRole, "sameHost"},   {TrendRole, "trend"},               {ChipsRole, "chips"}};
}

QVariant PeerSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) return {};
    const Row &row = m_rows.at(index.row());
    const PeerSummary &s = row.summary;
    const HistoryEntry &latest = s.latest;
    switch (role) {
    case PeerNameRole: return s.peerName;
    case CountLineRole: return row.countLine;
    case DownloadRole: return QStringLiteral("%1 Mbps").arg(historyDecimal(latest.dlMbps));
    //: Under a history card's speed: the best speed of all tests with that device.
    case BestDownloadRole: return tr("best %1").arg(historyDecimal(s.bestDlMbps));
    case UploadRole: return QStringLiteral("%1 Mbps").arg(historyDecimal(latest.ulMbps));
    case BestUploadRole: return tr("best %1").arg(historyDecimal(s.bestUlMbps));
    case PingRole: return tr("Ping %1 ms").arg(historyWholeMs(latest.pingMs));
    case LinkRole: return QVariant::fromValue(LinkView(latest.link));
    case NetworkLabelRole: return latest.networkLabel.value_or(QString());
    case SameHostRole: return latest.sameHost;
    case TrendRole: {
        QList<double> oldestFirst = s.recentDlMbps;
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        return QVariant::fromValue(oldestFirst);
    }
    case ChipsRole: return peerChips(latest);
    }
    return {};
}

void PeerSummaryModel::update(const QList<PeerSummary> &summaries, const QDateTime &now)
{
    QList<Row> next;
    next.reserve(summaries.size());
    for (const PeerSummary &summary : summaries) next.append(Row{summary, peerCountLine(summary, now)});
    // A card that stays keeps its delegate.
    const auto samePeer = [](const Row &a, const Row &b) { return a.summary.peerName == b.summary.peerName; };
    const auto sameFigures = [](const Row &a, const Row &b) {
        return a.summary.testCount == b.summary.testCount && a.summary.latest == b.summary.latest &&
               a.summary.bestDlMbps == b.summary.bestDlMbps && a.summary.bestUlMbps == b.summary.bestUlMbps &&
               a.summary.recentDlMbps == b.summary.recentDlMbps && a.countLine == b.countLine;
    };
    if (syncRows(m_rows, next, samePeer, sameFigures)) Q_EMIT countChanged();
}

} // namespace norvalin
