#pragma once
// A LAN test server found over DNS-SD: what discovery lists and what the device scanner
// attaches to the address it was announced at.
#include <QHash>
#include <QString>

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

} // namespace norvalin
