#pragma once
// The system's network interfaces with their IPv4 addresses.
#include "core/lan_addresses.h"

#include <QList>

namespace norvalin {

// Interfaces that are up and running, in the order the system lists them, each with its
// IPv4 address texts. Loopback interfaces and link-local (169.254/16) addresses are left
// out. Throws a socket error when the system cannot list its interfaces.
QList<InterfaceAddresses> systemIpv4Interfaces();

} // namespace norvalin
