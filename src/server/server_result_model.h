#pragma once
// The server page's list of the results received.
#include "protocol/measurement.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace norvalin {

// The results received, newest first, as the server page lists them. A new result is one
// inserted row at the top (and the oldest may leave at the bottom); an update that changes
// nothing emits nothing.
class ServerResultModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the results of a ServerScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DeviceRole = Qt::UserRole + 1, RatesRole, PingRole, NoteRole, SameHostRole, ProcessorNoteRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // isSameHost: whether both ends of a result were this device.
    void update(const QList<TestResultRecord> &records, const std::function<bool(const TestResultRecord &)> &isSameHost);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        QString device;
        QString rates;
        QString ping;
        bool sameHost = false;
        QString processorNote;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};

} // namespace norvalin
