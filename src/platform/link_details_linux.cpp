#include "platform/link_details_linux.h"

#include "core/errors.h"
#include "core/lan_addresses.h"
#include "core/logging.h"
#include "platform/network_interfaces.h"
#include "platform/wifi_station_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <net/if.h>

namespace norvalin {

namespace {

using namespace std::chrono_literals;

constexpr auto kWifiQueryLimit = 1500ms;

std::optional<QString> readSysfsText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.read(4096);
    if (file.error() != QFileDevice::NoError) return std::nullopt; // e.g. the speed of a link that is down
    return QString::fromUtf8(data).trimmed();
}

std::optional<qint64> readSysfsNumber(const QString &path)
{
    const auto text = readSysfsText(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool isSafeInterfaceName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/');
}

LinkInfo linkOfKind(LinkKind kind, std::optional<QString> note = std::nullopt)
{
    LinkInfo link;
    link.kind = kind;
    link.note = std::move(note);
    return link;
}

QCoro::Task<LinkInfo> wifiLink(const QString &name)
{
    const unsigned ifindex = if_nametoindex(name.toLocal8Bit().constData());
    if (ifindex == 0) co_return linkOfKind(LinkKind::wifi, QStringLiteral("Wi-Fi details are not available"));
    try {
        const WifiLinkState state = co_await queryWifiLink(static_cast<int>(ifindex), kWifiQueryLimit);
        co_return wifiLinkInfo(state);
    } catch (const std::exception &e) {
        qCDebug(lcPlatform).noquote() << "link details of" << name << "failed:" << e.what();
    }
    co_return linkOfKind(LinkKind::wifi, QStringLiteral("Wi-Fi details are not available"));
}

QCoro::Task<LinkInfo> describe(QString name, QString root, int depth)
{
    const SysfsInterface iface = readSysfsInterface(name, root);
    if (!iface.exists) co_return LinkInfo::unknownLink();
    switch (iface.kind) {
    case InterfaceKind::wireless:
        co_return co_await wifiLink(name);
    case InterfaceKind::wwan:
        co_return linkOfKind(LinkKind::cellular);
    case InterfaceKind::other:
        co_return LinkInfo::unknownLink();
    case InterfaceKind::wired:
        break;
    }
    if (iface.devType != QLatin1String("bridge")) co_return wiredLink(iface);

    // A bridge moves frames between its ports; the traffic leaves through a physical one.
    if (depth == 0) {
        for (const QString &portName : iface.bridgePorts) {
            const SysfsInterface port = readSysfsInterface(portName, root);
            if (!port.exists || !port.physical || !port.up || port.kind == InterfaceKind::other) continue;
            LinkInfo link = co_await describe(portName, root, depth + 1);
            const QString bridged = QStringLiteral("Bridge %1 over %2").arg(name, portName);
            link.note = link.note ? bridged + QStringLiteral("; ") + *link.note : bridged;
            co_return link;
        }
    }
    co_return linkOfKind(LinkKind::ethernet, QStringLiteral("Bridge %1 without a running physical port").arg(name));
}

} // namespace

SysfsInterface readSysfsInterface(const QString &name, const QString &root)
{
    SysfsInterface iface;
    iface.name = name;
    if (!isSafeInterfaceName(name)) return iface;
    const QString dir = root + u'/' + name;
    if (!QFileInfo(dir).isDir()) return iface;
    iface.exists = true;

    if (const auto uevent = readSysfsText(dir + QStringLiteral("/uevent"))) {
        for (const QString &line : uevent->split(u'\n')) {
            if (line.startsWith(QLatin1String("DEVTYPE="))) iface.devType = line.mid(8).trimmed();
        }
    }
    iface.physical = QFileInfo::exists(dir + QStringLiteral("/device"));
    iface.up = readSysfsText(dir + QStringLiteral("/operstate")) == QStringLiteral("up");
    if (const auto speed = readSysfsNumber(dir + QStringLiteral("/speed")); speed && *speed > 0 && *speed < 100'000'000) {
        iface.speedMbps = static_cast<int>(*speed);
    }
    if (iface.devType == QLatin1String("bridge")) {
        iface.bridgePorts = QDir(dir + QStringLiteral("/brif")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    const bool wireless = QFileInfo(dir + QStringLiteral("/wireless")).isDir()
        || QFileInfo::exists(dir + QStringLiteral("/phy80211")) || iface.devType == QLatin1String("wlan");
    if (wireless) {
        iface.kind = InterfaceKind::wireless;
    } else if (iface.devType == QLatin1String("wwan") || name.startsWith(QLatin1String("wwan"))) {
        iface.kind = InterfaceKind::wwan;
    } else if (readSysfsNumber(dir + QStringLiteral("/type")) == 1) { // ARPHRD_ETHER
        iface.kind = InterfaceKind::wired;
    }
    return iface;
}

LinkInfo wiredLink(const SysfsInterface &iface)
{
    LinkInfo link = linkOfKind(LinkKind::ethernet);
    link.linkRateMbps = iface.speedMbps;
    if (iface.devType == QLatin1String("bond")) {
        link.note = QStringLiteral("Bonded interface %1").arg(iface.name);
    } else if (iface.devType == QLatin1String("vlan")) {
        link.note = QStringLiteral("VLAN interface %1").arg(iface.name);
    } else if (!iface.physical) {
        link.note = iface.speedMbps ? QStringLiteral("Virtual interface %1; its speed is nominal").arg(iface.name)
                                    : QStringLiteral("Virtual interface %1").arg(iface.name);
    } else if (!iface.speedMbps) {
        link.note = QStringLiteral("The adapter does not report its speed");
    }
    return link;
}

QCoro::Task<LinkInfo> interfaceLink(QString name, QString root)
{
    co_return co_await describe(std::move(name), std::move(root), 0);
}

QCoro::Task<LinkInfo> currentLinuxLink()
{
    const QList<InterfaceAddresses> interfaces = systemIpv4Interfaces();
    const QStringList candidates = lanIpv4Candidates(interfaces);
    if (candidates.isEmpty()) co_return LinkInfo::unknownLink();
    const auto name = interfaceCarrying(interfaces, candidates.first());
    if (!name) co_return LinkInfo::unknownLink();
    co_return co_await interfaceLink(*name);
}

QCoro::Task<MethodValue> linkChannelHandler(QString method, MethodValue)
{
    if (method != QLatin1String("current")) {
        throw Error::state(QStringLiteral("the link channel has no method %1").arg(method));
    }
    const LinkInfo link = co_await currentLinuxLink();
    co_return link.toJson();
}

} // namespace norvalin
