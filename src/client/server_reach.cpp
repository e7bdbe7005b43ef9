#include "client/server_reach.h"

#include <QHostAddress>

namespace norvalin {

DiscoveredServer::Reach serverReach(const QString &host, const QList<InterfaceAddresses> &interfaces)
{
    using Reach = DiscoveredServer::Reach;
    const QHostAddress address(canonicalHost(host));
    if (address.isNull() || address.isLoopback()) return Reach::ThisNetwork;
    if (address.isLinkLocal()) return Reach::LinkLocal;
    for (const InterfaceAddresses &iface : interfaces) {
        for (const QString &own : iface.addresses) {
            const QHostAddress ownAddress(own);
            if (ownAddress.isEqual(address, QHostAddress::TolerantConversion)) return Reach::ThisNetwork;
            if (!isExcludedInterface(iface) && address.isInSubnet(ownAddress, iface.prefixLengthOf(own))) {
                return Reach::ThisNetwork;
            }
        }
    }
    return Reach::OtherNetwork;
}

} // namespace norvalin
