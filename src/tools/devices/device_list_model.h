#pragma once
// The devices of a scan as the devices page lists them, one card each, keyed by address,
// with the cards' wording.
#include "core/synced_list_model.h"
#include "tools/devices/subnet_sweep.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// How a device card reads: the name or nothing, "{ip} - {source}", what the device
// answered, and its hardware address where the neighbour table knows it.
QString deviceSourceText(DeviceNameSource source);
// "80, 443, 22": ports as the cards, the method note and `norvalin scan` list them.
QString portListText(const QList<int> &ports);
QString deviceAddressLine(const LanDevice &device);
QString deviceAnswerLine(const LanDevice &device);
QString deviceHardwareLine(const LanDevice &device);
// A Norvalin server other than this device: its card offers a test.
bool deviceTestable(const LanDevice &device);

class DeviceListModel : public SyncedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the device list of a DevicesScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The card's icon.
    enum class Kind { ThisDevice, NorvalinServer, Other };
    Q_ENUM(Kind)
    enum Role {
        AddressRole = Qt::UserRole + 1,
        TitleRole,
        NamedRole,
        AddressLineRole,
        AnswerLineRole,
        HardwareLineRole,
        KindRole,
        TestableRole
    };

    using SyncedListModel::SyncedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const LanDevice &device(int row) const { return m_rows.at(row); }
    const QList<LanDevice> &devices() const { return m_rows; }
    // The devices in the scanner's order; only the cards that differ change.
    void update(const QList<LanDevice> &devices);

Q_SIGNALS:
    void countChanged();

private:
    QList<LanDevice> m_rows;
};

} // namespace norvalin
