#pragma once
// NetworkManager over D-Bus: the kinds of its active connections.
#include "core/network_identity.h"

#include <QDBusConnection>
#include <chrono>
#include <optional>

namespace norvalin {

// Maps a connection's "Type" ("802-3-ethernet", "802-11-wireless", "gsm", ...).
ConnectionKind connectionKindForNmType(const QString &type);

// The kinds of NetworkManager's active connections whose devices are interfaces of this
// network namespace (a process in another namespace shares the system bus but not the
// interfaces). Nothing when NetworkManager does not answer within `limit` per call, or
// is not running.
QCoro::Task<std::optional<QList<ConnectionKind>>> networkManagerConnectionKinds(
    QDBusConnection bus, std::chrono::milliseconds limit);

} // namespace norvalin
