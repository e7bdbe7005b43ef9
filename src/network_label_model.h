#pragma once
// The settings page's list of the names given to networks.
#include "history/network_labels.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// The stored network names, in the store's order.
class NetworkLabelModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the network names of a SettingsScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NetworkIdRole = Qt::UserRole + 1, LabelRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const NetworkLabelMap &rows() const { return m_rows; }
    void update(NetworkLabelMap rows);

Q_SIGNALS:
    void countChanged();

private:
    NetworkLabelMap m_rows;
};

} // namespace norvalin
