#include "network_label_model.h"

namespace norvalin {

int NetworkLabelModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> NetworkLabelModel::roleNames() const
{
    return {{NetworkIdRole, "networkId"}, {LabelRole, "label"}};
}

QVariant NetworkLabelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) return {};
    const auto &[id, label] = m_rows.at(index.row());
    if (role == NetworkIdRole) return id;
    if (role == LabelRole) return label;
    return {};
}

void NetworkLabelModel::update(NetworkLabelMap rows)
{
    if (rows == m_rows) return;
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before) Q_EMIT countChanged();
}

} // namespace norvalin
