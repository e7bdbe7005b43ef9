#include "tools/devices/device_list_model.h"

#include <QCoreApplication>

namespace norvalin {

QString deviceSourceText(DeviceNameSource source)
{
    switch (source) {
    //: Where a device card's name came from: this is the device running Norvalin.
    case DeviceNameSource::thisDevice: return QCoreApplication::translate("DevicesScreen", "this device");
    //: Where a device card's name came from: the name the other device's Norvalin announces.
    case DeviceNameSource::norvalin: return QCoreApplication::translate("DevicesScreen", "Norvalin device name");
    //: Where a device card's name came from: the name the device announces over mDNS.
    case DeviceNameSource::mdns: return QCoreApplication::translate("DevicesScreen", "mDNS name");
    //: Where a device card's name came from: a reverse look-up of its address in DNS.
    case DeviceNameSource::reverseDns: return QCoreApplication::translate("DevicesScreen", "reverse DNS");
    case DeviceNameSource::none: return {};
    }
    return {};
}

QString deviceAddressLine(const LanDevice &device)
{
    if (device.nameSource == DeviceNameSource::none) return device.ip;
    //: A device card's address line: %1 is the IP address, %2 where the name came from ("mDNS name").
    return QCoreApplication::translate("DevicesScreen", "%1 - %2").arg(device.ip, deviceSourceText(device.nameSource));
}

QString portListText(const QList<int> &ports)
{
    QStringList parts;
    for (int port : ports) parts << QString::number(port);
    return parts.join(QStringLiteral(", "));
}

QString deviceAnswerLine(const LanDevice &device)
{
    if (device.isSelf) return QCoreApplication::translate("DevicesScreen", "This device, running Norvalin");
    if (!device.openPorts.isEmpty()) {
        //: %1 is one port or a list of them ("80, 443").
        return QCoreApplication::translate("DevicesScreen", "Answered on port %1").arg(portListText(device.openPorts));
    }
    if (device.server) return QCoreApplication::translate("DevicesScreen", "Announced Norvalin over mDNS");
    return QCoreApplication::translate("DevicesScreen", "Answered a connection attempt; no checked port was open");
}

QString deviceHardwareLine(const LanDevice &device)
{
    if (device.hardwareAddress.isEmpty()) return {};
    //: %1 is the device's MAC address.
    return QCoreApplication::translate("DevicesScreen", "Hardware address %1").arg(device.hardwareAddress);
}

bool deviceTestable(const LanDevice &device) { return device.server && !device.isSelf; }

int DeviceListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LanDevice &device = m_rows.at(index.row());
    switch (role) {
    case AddressRole: return device.ip;
    case Qt::DisplayRole:
    //: The title of a device card when the device gave no name.
    case TitleRole: return device.name.value_or(tr("Unidentified device"));
    case NamedRole: return device.name.has_value();
    case AddressLineRole: return deviceAddressLine(device);
    case AnswerLineRole: return deviceAnswerLine(device);
    case HardwareLineRole: return deviceHardwareLine(device);
    case KindRole:
        return QVariant::fromValue(device.isSelf   ? Kind::ThisDevice
                                   : device.server ? Kind::NorvalinServer
                                                   : Kind::Other);
    case TestableRole: return deviceTestable(device);
    }
    return {};
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{AddressRole, "address"},         {TitleRole, "title"},
            {NamedRole, "named"},             {AddressLineRole, "addressLine"},
            {AnswerLineRole, "answerLine"},   {HardwareLineRole, "hardwareLine"},
            {KindRole, "kind"},               {TestableRole, "testable"}};
}

void DeviceListModel::update(const QList<LanDevice> &devices)
{
    const auto sameAddress = [](const LanDevice &a, const LanDevice &b) { return a.ip == b.ip; };
    const auto sameCard = [](const LanDevice &a, const LanDevice &b) {
        const bool sameServer = a.server.has_value() == b.server.has_value() &&
                                (!a.server || (*a.server == *b.server && a.server->name == b.server->name));
        return a.name == b.name && a.nameSource == b.nameSource && a.openPorts == b.openPorts && a.isSelf == b.isSelf &&
               a.hardwareAddress == b.hardwareAddress && sameServer;
    };
    if (syncRows(m_rows, devices, sameAddress, sameCard)) Q_EMIT countChanged();
}

} // namespace norvalin
