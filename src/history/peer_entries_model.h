#pragma once
// The rows of one peer's card on the history page, once it is opened.
#include "history/history_entries.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// Every stored LAN test with one peer, among the 200 newest, newest first. Loads once;
// a failed load stays loading.
class PeerEntriesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the tests of one peer of a HistoryScreenState")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, NoteRole, LatencyRole, EntryIdRole };

    explicit PeerEntriesModel(QString peerName, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_loading; }
    QString peerName() const { return m_peerName; }
    // Keeps this peer's entries of all (which is newest first).
    void setEntries(const QList<HistoryEntry> &all, const QDateTime &now);

Q_SIGNALS:
    void loadingChanged();

private:
    QString m_peerName;
    QList<HistoryEntry> m_entries;
    QDateTime m_now;
    bool m_loading = true;
};

} // namespace norvalin
