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
    // Announced over DNS-SD (discovery), rather than typed in by hand.
    bool announced = false;
    // Where the address lies as seen from this device: on one of its LANs (or not known, as
    // for a host name), on a network it reaches only through something else (another subnet,
    // a VPN, a bridge of containers), or on the link alone (169.254/16, fe80::/10).
    enum class Reach { ThisNetwork, OtherNetwork, LinkLocal };
    Reach reach = Reach::ThisNetwork;

    // The host as a URL writes it: an IPv6 literal in brackets, its zone ("fe80::1%eth0")
    // percent-encoded ("[fe80::1%25eth0]"); a name or an IPv4 address as it is.
    static QString urlHost(const QString &host)
    {
        QString text = host;
        if (text.size() > 1 && text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
        if (!text.contains(u':')) return text;
        const qsizetype zone = text.indexOf(u'%');
        if (zone >= 0 && !text.mid(zone).startsWith(QLatin1String("%25"))) text.insert(zone + 1, QLatin1String("25"));
        return u'[' + text + u']';
    }
    QString baseUrl() const { return QStringLiteral("http://%1:%2").arg(urlHost(host)).arg(port); }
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
