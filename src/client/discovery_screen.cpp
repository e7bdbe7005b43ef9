#include "client/discovery_screen.h"

#include "protocol/host_port.h"

#include <algorithm>

namespace norvalin {

QList<DiscoveredServer> knownServers(const QList<DiscoveredServer> &discovered, const QList<DiscoveredServer> &manual)
{
    QList<DiscoveredServer> all;
    for (const QList<DiscoveredServer> *list : {&discovered, &manual}) {
        for (const DiscoveredServer &s : *list) {
            if (!all.contains(s)) all.append(s);
        }
    }
    // Stable: servers of the same name keep the order in which they were found.
    std::stable_sort(all.begin(), all.end(), [](const DiscoveredServer &a, const DiscoveredServer &b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return all;
}

QString serverCardTitle(const DiscoveredServer &server)
{
    return server.name.isEmpty() ? server.host : server.name;
}

QString serverCardSubtitle(const DiscoveredServer &server)
{
    const QString address = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    if (server.model.isEmpty()) return address;
    return server.model + QStringLiteral(" • ") + address;
}

ManualAddressCheck checkManualAddress(const QString &hostText, const QString &portText)
{
    ManualAddressCheck check;
    const QString host = hostText.trimmed();
    if (host.isEmpty()) {
        check.error = QStringLiteral("Enter a host or IP address");
        return check;
    }
    const std::optional<int> port = parsePort(portText);
    if (!port) {
        check.error = QStringLiteral("Enter a valid port number");
        return check;
    }
    check.address = ManualAddress{host, *port};
    return check;
}

QString manualAddressFailure(const ManualAddress &address)
{
    return QStringLiteral("Could not reach a Norvalin server at %1:%2").arg(address.host).arg(address.port);
}

} // namespace norvalin
