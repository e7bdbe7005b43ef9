#pragma once
// What this machine's own network interfaces are, from sysfs (/sys/class/net) and, for
// Wi-Fi, from nl80211; and the platform side of the link channel built on it.
#include "core/link_info.h"
#include "core/method_channel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class InterfaceKind { wired, wireless, wwan, other };

// The facts that sysfs gives about one interface.
struct SysfsInterface {
    QString name;
    bool exists = false;
    InterfaceKind kind = InterfaceKind::other;
    QString devType;               // DEVTYPE of its uevent: "bridge", "bond", "vlan", "wlan", "wwan", ...
    bool physical = false;         // a device (PCI, USB, ...) stands behind it
    bool up = false;               // operstate "up"
    std::optional<int> speedMbps;  // only a positive speed
    QStringList bridgePorts;       // for a bridge, its ports
};

inline const QString kSysClassNet = QStringLiteral("/sys/class/net");

SysfsInterface readSysfsInterface(const QString &name, const QString &root = kSysClassNet);

// An Ethernet link with the speed that sysfs reports, and a note for what is not a plain
// adapter (a virtual, bonded or VLAN interface) or does not report its speed.
LinkInfo wiredLink(const SysfsInterface &iface);

// The link of one interface: sysfs, and nl80211 for a wireless one. A bridge is described
// by its first running physical port.
QCoro::Task<LinkInfo> interfaceLink(QString name, QString root = kSysClassNet);

// The link of the interface that carries this machine's best LAN address; the unknown
// link when there is none.
QCoro::Task<LinkInfo> currentLinuxLink();

// The platform side of the channel "norvalin/link": method "current" gives the JSON form
// of currentLinuxLink(); any other method throws.
QCoro::Task<MethodValue> linkChannelHandler(QString method, MethodValue arguments);

} // namespace norvalin
