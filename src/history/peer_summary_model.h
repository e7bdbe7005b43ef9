#pragma once
// The history page's peer cards.
#include "core/synced_list_model.h"
#include "history/history_entries.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// One row per peer, in the store's order; an update changes only the rows that differ.
class PeerSummaryModel : public SyncedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the peers of a HistoryScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PeerNameRole = Qt::UserRole + 1,
        CountLineRole,
        DownloadRole,
        BestDownloadRole,
        UploadRole,
        BestUploadRole,
        PingRole,
        LinkRole,
        NetworkLabelRole,
        SameHostRole,
        TrendRole,
        ChipsRole,
    };

    using SyncedListModel::SyncedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const PeerSummary &summary(int row) const { return m_rows.at(row).summary; }
    void update(const QList<PeerSummary> &summaries, const QDateTime &now);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        PeerSummary summary;
        QString countLine; // holds the relative time as of the update
    };
    QList<Row> m_rows;
};

} // namespace norvalin
