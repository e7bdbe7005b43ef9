#pragma once
// The system's network interfaces with their IPv4 (and, when asked, IPv6) addresses.
#include "core/lan_addresses.h"
#include "platform/link_details_linux.h"

#include <QList>
#include <QString>

namespace norvalin {

// Interfaces that are up and running, in the order the system lists them, each with its
// IPv4 address texts and their prefix lengths, whether it is a virtual bridge, and what its
// flags and link type say of it. Loopback interfaces and
// link-local (169.254/16) addresses are left out. Throws a socket error when the system
// cannot list its interfaces.
QList<InterfaceAddresses> systemIpv4Interfaces();
// The same with the IPv6 addresses too (link-local ones left out, as they are for IPv4), each
// with its prefix length: for the questions of where an address lies that are not about IPv4
// alone.
QList<InterfaceAddresses> systemInterfaces();

// True when the interface is a bridge none of whose ports leads to a physical device: the
// bridge of containers or virtual machines (veth, tap and vnet ports, or no port at all).
// A port leads to a device when one stands behind it ("device" in sysfs) or behind one of
// the links it is stacked on (the slaves of a bond, the parent of a VLAN).
bool isVirtualOnlyBridge(const QString &name, const QString &root = kSysClassNet);

} // namespace norvalin
