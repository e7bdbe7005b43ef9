#include "history/peer_entries_model.h"

#include "history/history_copy.h"

namespace norvalin {

PeerEntriesModel::PeerEntriesModel(QString peerName, QObject *parent)
    : QAbstractListModel(parent)
    , m_peerName(std::move(peerName))
{
}

int PeerEntriesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QHash<int, QByteArray> PeerEntriesModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {NoteRole, "note"}, {LatencyRole, "latency"}, {EntryIdRole, "entryId"}};
}

QVariant PeerEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const HistoryEntry &e = m_entries.at(index.row());
    switch (role) {
    case TitleRole: return entryTitle(e);
    case SubtitleRole: return entrySubtitle(e, m_now);
    case NoteRole: return e.link.note.value_or(QString()).trimmed();
    case LatencyRole: return QStringLiteral("%1 ms").arg(historyWholeMs(e.pingMs));
    case EntryIdRole: return e.id;
    }
    return {};
}

void PeerEntriesModel::setEntries(const QList<HistoryEntry> &all, const QDateTime &now)
{
    QList<HistoryEntry> kept;
    for (const HistoryEntry &e : all) {
        if (e.peerName == m_peerName) kept.push_back(e);
    }
    beginResetModel();
    m_entries = std::move(kept);
    m_now = now;
    endResetModel();
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
}

} // namespace norvalin
