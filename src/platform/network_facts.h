#pragma once
// This device's LAN addresses, network identity and network type, asked of the system at
// every call (nothing is cached).
#include "core/network_identity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// This machine's LAN candidates, best first. Throws when the interfaces cannot be listed.
QCoro::Task<QStringList> detectLanIpv4Candidates();

// "{a}.{b}.{c}.0/24" of the best LAN address; nothing without one.
QCoro::Task<std::optional<QString>> currentNetworkIdentity();

// The active connection kinds: NetworkManager's active connections on this machine's
// interfaces when it runs, otherwise the kind of the interface carrying the best LAN
// address (from sysfs).
QCoro::Task<QList<ConnectionKind>> activeConnectionKinds();

// One of "ethernet", "wifi", "cellular", "unknown". `lookup` replaces activeConnectionKinds
// (tests); a failure of the lookup reaches the caller.
QCoro::Task<QString> currentNetworkType(ConnectionKindLookup lookup = {});

} // namespace norvalin
