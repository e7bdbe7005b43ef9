#pragma once
// A LAN test server as the client knows it, and how one browsed DNS-SD service becomes
// one: plain functions over what the browse reported, free of the daemon.
#include "platform/dns_sd.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace norvalin {

struct DiscoveredServer {
    QString name;
    QString model;
    QString host;
    int port = 0;

    QString baseUrl() const { return QStringLiteral("http://%1:%2").arg(host).arg(port); }
    QString toString() const
    {
        return QStringLiteral("DiscoveredServer(name: %1, model: %2, baseUrl: %3)").arg(name, model, baseUrl());
    }
    // Equal when host and port are: the same server seen twice.
    bool operator==(const DiscoveredServer &other) const { return host == other.host && port == other.port; }
};

inline size_t qHash(const DiscoveredServer &server, size_t seed = 0)
{
    return qHashMulti(seed, server.host, server.port);
}

// One browsed service as a server, or nothing when it cannot be reached: no port, a port
// outside 1 to 65535, no address but 0.0.0.0/8, multicast or broadcast ones, or a host
// name that would not make an address of its own.
std::optional<DiscoveredServer> discoveredServer(const DnsSdFoundService &service);
// Deduplicated by host and port (first one wins), sorted by name by character code.
QList<DiscoveredServer> discoveredServers(const QList<DnsSdFoundService> &services);

} // namespace norvalin
