#include "client/server_list_model.h"

#include "client/discovery_screen.h"

namespace norvalin {

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.server.name;
    case ModelRole: return row.server.model;
    case HostRole: return row.server.host;
    case PortRole: return row.server.port;
    case Qt::DisplayRole:
    case TitleRole: return serverCardTitle(row.server);
    case SubtitleRole: return serverCardSubtitle(row.server);
    case SelectedRole: return row.selected;
    }
    return {};
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{NameRole, "name"},   {ModelRole, "model"},       {HostRole, "host"},         {PortRole, "port"},
            {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SelectedRole, "selected"}};
}

void ServerListModel::update(const QList<DiscoveredServer> &servers, const std::optional<DiscoveredServer> &selected)
{
    QList<Row> next;
    next.reserve(servers.size());
    for (const DiscoveredServer &server : servers) next.append(Row{server, selected && *selected == server});
    const auto sameServer = [](const Row &a, const Row &b) { return a.server == b.server; };
    if (syncRows(m_rows, next, sameServer, std::equal_to<Row>())) Q_EMIT countChanged();
}

} // namespace norvalin
