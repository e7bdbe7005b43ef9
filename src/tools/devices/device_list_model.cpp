#include "tools/devices/device_list_model.h"

namespace norvalin {

QString deviceSourceText(DeviceNameSource source)
{
    switch (source) {
    case DeviceNameSource::thisDevice: return QStringLiteral("this device");
    case DeviceNameSource::norvalin: return QStringLiteral("Norvalin device name");
    case DeviceNameSource::mdns: return QStringLiteral("mDNS name");
    case DeviceNameSource::reverseDns: return QStringLiteral("reverse DNS");
    case DeviceNameSource::none: return {};
    }
    return {};
}

QString deviceAddressLine(const LanDevice &device)
{
    if (device.nameSource == DeviceNameSource::none) return device.ip;
    return device.ip + QStringLiteral(" - ") + deviceSourceText(device.nameSource);
}

QString portListText(const QList<int> &ports)
{
    QStringList parts;
    for (int port : ports) parts << QString::number(port);
    return parts.join(QStringLiteral(", "));
}

QString deviceAnswerLine(const LanDevice &device)
{
    if (device.isSelf) return QStringLiteral("This device, running Norvalin");
    if (!device.openPorts.isEmpty()) return QStringLiteral("Answered on port ") + portListText(device.openPorts);
    if (device.server) return QStringLiteral("Announced Norvalin over mDNS");
    return QStringLiteral("Answered a connection attempt; no checked port was open");
}

QString deviceHardwareLine(const LanDevice &device)
{
    if (device.hardwareAddress.isEmpty()) return {};
    return QStringLiteral("Hardware address ") + device.hardwareAddress;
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
    case TitleRole: return device.name.value_or(QStringLiteral("Unidentified device"));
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
