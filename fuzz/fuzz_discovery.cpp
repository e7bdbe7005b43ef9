// What a DNS-SD browse reports, as any peer on the LAN may announce it: instance names,
// host names, ports, TXT entries and resolved addresses, for up to eight services. Every
// server offered must be reachable at the address it shows, and the list must hold each
// address once, in name order.
#include "client/browsed_servers.h"
#include "fuzz_check.h"
#include "fuzz_dns_sd.h"
#include "fuzz_input.h"

#include <QSet>
#include <QUrl>

using namespace norvalin;

namespace {

std::optional<QString> optionalText(fuzz::FieldReader &input, bool present)
{
    QString text = QString::fromUtf8(input.field('\0'));
    return present ? std::optional<QString>(std::move(text)) : std::nullopt;
}

DnsSdFoundService readService(fuzz::FieldReader &input)
{
    DnsSdFoundService s;
    const std::uint8_t present = input.byte();
    s.name = optionalText(input, present & 1);
    s.hostName = optionalText(input, present & 2);
    if (present & 4) {
        const std::int64_t wide = input.int64();
        // Mostly ports as the daemon gives them, sometimes any number at all.
        s.port = (present & 32) ? int(wide) : int(std::uint16_t(wide));
    }
    if (present & 8) s.txt = fuzz::readTxt(input);
    if (present & 16) s.addresses = fuzz::readAddresses(input);
    return s;
}

void checkServer(const DiscoveredServer &server)
{
    FUZZ_CHECK(server.port >= 1 && server.port <= 65535);
    FUZZ_CHECK(!server.host.isEmpty());
    FUZZ_CHECK(!server.name.trimmed().isEmpty());
    const QUrl url(server.baseUrl(), QUrl::StrictMode);
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(url.scheme() == QStringLiteral("http"));
    FUZZ_CHECK(url.port() == server.port);
    FUZZ_CHECK(url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty());
    if (server.host.contains(QLatin1Char(':'))) {
        // An IPv6 literal goes in brackets (its zone percent-encoded) and stays one address:
        // the URL's host is that address as the URL parser writes it.
        FUZZ_CHECK(server.baseUrl().startsWith(QStringLiteral("http://[")));
        const QString address = server.host.section(QLatin1Char('%'), 0, 0);
        const QUrl plain(QStringLiteral("http://[%1]/").arg(address), QUrl::StrictMode);
        FUZZ_CHECK(plain.isValid());
        FUZZ_CHECK(url.host().section(QLatin1Char('%'), 0, 0) == plain.host());
    } else {
        FUZZ_CHECK(url.host(QUrl::FullyEncoded).toLatin1().compare(QUrl::toAce(server.host), Qt::CaseInsensitive) == 0);
    }
    // A dotted address is one a server can listen on.
    const QStringList parts = server.host.split(QLatin1Char('.'));
    bool dotted = parts.size() == 4;
    for (const QString &p : parts) dotted = dotted && !p.isEmpty() && p.size() <= 3 && p.toInt() <= 255 &&
                                            std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    if (dotted) {
        const int first = parts[0].toInt();
        FUZZ_CHECK(first >= 1 && first <= 223);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FieldReader input(data, size);
    QList<DnsSdFoundService> services;
    while (!input.atEnd() && services.size() < 8) services.append(readService(input));

    qsizetype mapped = 0;
    for (const DnsSdFoundService &service : services) {
        const std::optional<DiscoveredServer> server = discoveredServer(service);
        if (!server) continue;
        ++mapped;
        checkServer(*server);
        FUZZ_CHECK(server->port == *service.port);
        const std::optional<DiscoveredServer> again = discoveredServer(service);
        FUZZ_CHECK(again && again->name == server->name && again->model == server->model && *again == *server);
    }

    const QList<DiscoveredServer> list = discoveredServers(services);
    FUZZ_CHECK(list.size() <= mapped);
    QSet<QString> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        checkServer(list[i]);
        const QString key = list[i].host + u'\n' + QString::number(list[i].port);
        FUZZ_CHECK(!seen.contains(key));
        seen.insert(key);
        if (i > 0) FUZZ_CHECK(!(list[i].name < list[i - 1].name));
    }
    return 0;
}
