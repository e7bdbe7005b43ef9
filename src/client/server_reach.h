#pragma once
// Whether a browsed server is on one of this device's own networks, for its card. Apart from
// the service parsing beside it, which is fuzzed against Qt Core alone.
#include "core/lan_addresses.h"
#include "protocol/discovered_server.h"

#include <QList>
#include <QString>

namespace norvalin {

// Where a server's host lies for a device with these interfaces: a link-local address is
// LinkLocal; an address this device has, or one inside the prefix of an address of one of
// its LAN interfaces (the ones isExcludedInterface keeps), is ThisNetwork, and any other
// address OtherNetwork. A name, or a loopback address, is ThisNetwork: nothing to tell.
DiscoveredServer::Reach serverReach(const QString &host, const QList<InterfaceAddresses> &interfaces);

} // namespace norvalin
