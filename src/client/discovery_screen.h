#pragma once
// What the server list and the manual address dialog decide: the list of known servers,
// the wording of each card and the checks of a typed address.
#include "client/norvalin_discovery.h"

#include <QList>
#include <QString>
#include <optional>

namespace norvalin {

// Discovered servers, then the manual ones, without repeats (same host and port: the first
// stays), sorted by name by character code.
QList<DiscoveredServer> knownServers(const QList<DiscoveredServer> &discovered, const QList<DiscoveredServer> &manual);
// The name, or the host when the name is empty.
QString serverCardTitle(const DiscoveredServer &server);
// "{model} • {host}:{port}", without the model when it is empty, an IPv6 host in brackets,
// and "• another network" or "• link-local" after it when the server lies there.
QString serverCardSubtitle(const DiscoveredServer &server);

struct ManualAddress {
    QString host;
    int port = 0;
};
struct ManualAddressCheck {
    std::optional<ManualAddress> address; // set when the texts are usable
    QString error;                        // set otherwise
};
// Host trimmed and a host by the rule of core/typed_address (checked first); port trimmed, a
// whole number of 1 to 65535.
ManualAddressCheck checkManualAddress(const QString &hostText, const QString &portText);
// "Could not reach a Norvalin server at {host}:{port}".
QString manualAddressFailure(const ManualAddress &address);

} // namespace norvalin
