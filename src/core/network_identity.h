#pragma once
// The kinds of a device's active connections and the network type word they give. The
// system is asked for them in platform/network_facts.h.
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// The kinds of the connections that are active now.
enum class ConnectionKind { ethernet, wifi, mobile, other };
using ConnectionKindLookup = std::function<QCoro::Task<QList<ConnectionKind>>()>;

// "ethernet" over "wifi" over "cellular"; "unknown" for anything else or nothing.
QString networkTypeForKinds(const QList<ConnectionKind> &kinds);

} // namespace norvalin
