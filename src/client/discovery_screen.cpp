#include "client/discovery_screen.h"

#include "core/typed_address.h"

#include <QCoreApplication>
#include <QStringList>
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
    // An IPv6 literal in brackets, so that its port stands apart; its zone as typed.
    const QString host = server.host.contains(u':') && !server.host.startsWith(u'[')
                             ? u'[' + server.host + u']'
                             : server.host;
    QStringList parts;
    if (!server.model.isEmpty()) parts << server.model;
    parts << QStringLiteral("%1:%2").arg(host).arg(server.port);
    switch (server.reach) {
    case DiscoveredServer::Reach::ThisNetwork: break;
    case DiscoveredServer::Reach::OtherNetwork:
        //: On a server's card: it is on another network than this device.
        parts << QCoreApplication::translate("DiscoveryScreen", "another network");
        break;
    case DiscoveredServer::Reach::LinkLocal:
        //: On a server's card: its address is a link-local one (169.254.x.x, fe80::).
        parts << QCoreApplication::translate("DiscoveryScreen", "link-local");
        break;
    }
    return parts.join(QStringLiteral(" • "));
}

ManualAddressCheck checkManualAddress(const QString &hostText, const QString &portText)
{
    ManualAddressCheck check;
    const QString host = hostText.trimmed();
    if (const std::optional<TypedHostProblem> problem = typedHostProblem(host)) {
        check.error = *problem == TypedHostProblem::empty
                          ? QCoreApplication::translate("DiscoveryScreen", "Enter a host or IP address")
                          : typedHostProblemText(*problem);
        return check;
    }
    const std::optional<int> port = parsePort(portText);
    if (!port) {
        check.error = QCoreApplication::translate("DiscoveryScreen", "Enter a valid port number");
        return check;
    }
    check.address = ManualAddress{host, *port};
    return check;
}

QString manualAddressFailure(const ManualAddress &address)
{
    //: %1 is the host or IP address typed, %2 the port.
    return QCoreApplication::translate("DiscoveryScreen", "Could not reach a Norvalin server at %1:%2")
        .arg(address.host)
        .arg(address.port);
}

} // namespace norvalin
