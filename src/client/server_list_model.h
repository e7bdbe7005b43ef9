#pragma once
// The discovery page's list of servers.
#include "core/synced_list_model.h"
#include "protocol/discovered_server.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace norvalin {

// The known servers as the discovery page lists them. Each update changes only the rows
// that differ (removed, inserted, moved or changed); an update that changes nothing emits
// nothing.
class ServerListModel : public SyncedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the server list of a ClientScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ModelRole, HostRole, PortRole, TitleRole, SubtitleRole, SelectedRole };

    using SyncedListModel::SyncedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const DiscoveredServer &server(int row) const { return m_rows.at(row).server; }
    // The servers in the order given (each one once: equal host and port).
    void update(const QList<DiscoveredServer> &servers, const std::optional<DiscoveredServer> &selected);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        DiscoveredServer server;
        bool selected = false;
        bool operator==(const Row &o) const
        {
            return server == o.server && server.name == o.server.name && server.model == o.server.model &&
                   server.reach == o.server.reach && selected == o.selected;
        }
    };
    QList<Row> m_rows;
};

} // namespace norvalin
