#include "client/browsed_servers.h"

#include "core/lan_addresses.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <array>

namespace norvalin {

namespace {

// A TXT value as UTF-8 text; nothing when absent or not valid UTF-8.
std::optional<QString> txtString(const DnsSdFoundService &service, const QByteArray &key)
{
    if (!service.txt) return std::nullopt;
    for (const auto &[name, value] : *service.txt) {
        if (name != key) continue;
        if (!value) return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*value);
        if (decoder.hasError()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

// No test server can be behind "this network" (0.0.0.0/8), a multicast group
// (224.0.0.0/4), the reserved block or the broadcast address (240.0.0.0/4). Link-local
// and other subnets stay: a cable between two machines gives 169.254 addresses, and a
// routed LAN is still a LAN.
bool unicastIpv4(const std::array<int, 4> &octets) { return octets[0] != 0 && octets[0] < 224; }

// The address to connect to: the first resolved IPv4 address that can be a server; the
// host name when nothing of IPv4 was resolved. Resolved IPv4 addresses of which none can
// be a server give nothing, as the host name would lead to the same ones.
std::optional<QString> resolveHost(const DnsSdFoundService &service)
{
    bool sawIpv4 = false;
    if (service.addresses) {
        for (const auto &[address, family] : *service.addresses) {
            if (family != DnsSdFoundService::Family::IPv4) continue;
            sawIpv4 = true;
            const std::optional<std::array<int, 4>> octets = v4Octets(address);
            if (octets && unicastIpv4(*octets)) return address;
        }
    }
    if (sawIpv4 || !service.hostName) return std::nullopt;
    if (const std::optional<std::array<int, 4>> octets = v4Octets(*service.hostName)) {
        if (!unicastIpv4(*octets)) return std::nullopt;
    }
    return service.hostName;
}

// Whether "http://{host}:{port}" names exactly this host and port, so that nothing in an
// announced name can turn the address into another one (a path, a user, a second port).
bool addressable(const QString &host, int port)
{
    if (host.isEmpty() || port < 1 || port > 65535) return false;
    const QUrl url(DiscoveredServer{QString(), QString(), host, port}.baseUrl(), QUrl::StrictMode);
    if (!url.isValid() || url.port() != port || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty() || url.host().isEmpty()) {
        return false;
    }
    // An IPv6 literal, perhaps with its zone: hex digits, colons and dots, then "%" and an
    // interface name; inside its brackets nothing in it reaches the rest of the address.
    if (host.contains(u':')) {
        const qsizetype zone = host.indexOf(u'%');
        const QString address = zone < 0 ? host : host.left(zone);
        const QString name = zone < 0 ? QString() : host.mid(zone + 1);
        auto hex = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' ||
                   c == u'.';
        };
        auto nameChar = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' ||
                   c == u'_' || c == u'-';
        };
        return std::all_of(address.begin(), address.end(), hex) &&
               (zone < 0 || (!name.isEmpty() && std::all_of(name.begin(), name.end(), nameChar)));
    }
    return url.host(QUrl::FullyEncoded).toLatin1().compare(QUrl::toAce(host), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<DiscoveredServer> discoveredServer(const DnsSdFoundService &service)
{
    if (!service.port) return std::nullopt;
    const std::optional<QString> host = resolveHost(service);
    if (!host || !addressable(*host, *service.port)) return std::nullopt;
    // A blank name, announced or in TXT, would show as an empty row: it counts as none.
    auto named = [](const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); };
    QString name = QStringLiteral("Norvalin Server");
    if (named(service.name)) {
        name = *service.name;
    } else if (const std::optional<QString> txtName = txtString(service, "name"); named(txtName)) {
        name = *txtName;
    }
    return DiscoveredServer{name, txtString(service, "model").value_or(QString()), *host, *service.port, true};
}

QList<DiscoveredServer> discoveredServers(const QList<DnsSdFoundService> &services)
{
    QList<DiscoveredServer> kept;
    QSet<QString> seen;
    for (const DnsSdFoundService &service : services) {
        std::optional<DiscoveredServer> server = discoveredServer(service);
        if (!server) continue;
        const QString key = QStringLiteral("%1:%2").arg(server->host).arg(server->port);
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.append(*server);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return kept;
}

} // namespace norvalin
