#pragma once
// The device's LAN addresses, network identity and network type, asked of the system at
// every call (nothing is cached).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// The kinds of the connections that are active now.
enum class ConnectionKind { ethernet, wifi, mobile, other };
using ConnectionKindLookup = std::function<QCoro::Task<QList<ConnectionKind>>()>;

// "ethernet" over "wifi" over "cellular"; "unknown" for anything else or nothing.
QString networkTypeForKinds(const QList<ConnectionKind> &kinds);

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
