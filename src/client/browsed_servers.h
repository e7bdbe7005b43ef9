#pragma once
// How one browsed DNS-SD service becomes a LAN test server: plain functions over what the
// browse reported, free of the daemon.
#include "protocol/discovered_server.h"
#include "platform/dns_sd.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace norvalin {

// One browsed service as a server, or nothing when it cannot be reached: no port, a port
// outside 1 to 65535, no address but 0.0.0.0/8, multicast or broadcast ones, or a host
// name that would not make an address of its own.
std::optional<DiscoveredServer> discoveredServer(const DnsSdFoundService &service);
// Deduplicated by host and port (first one wins), sorted by name by character code.
QList<DiscoveredServer> discoveredServers(const QList<DnsSdFoundService> &services);

} // namespace norvalin
