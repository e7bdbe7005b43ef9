#include "client/client_screen_text.h"

#include "client/discovery_screen.h"
#include "client/live_test_screen.h"
#include "client/result_screen.h"

namespace norvalin {

namespace {

std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QList<DiscoveredServer> servers(const QVariantList &list)
{
    QList<DiscoveredServer> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        out.append(DiscoveredServer{m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("model")).toString(),
                                    m.value(QStringLiteral("host")).toString(), m.value(QStringLiteral("port")).toInt()});
    }
    return out;
}

} // namespace

QString ClientScreenText::phaseLabel(double p) const { return livePhaseLabel(p); }
double ClientScreenText::progress(double p) const { return liveProgress(p); }
double ClientScreenText::figure(double p, double dl, double ul) const { return liveFigure(p, dl, ul); }
QString ClientScreenText::mbps(double value) const { return statTileText(value, QStringLiteral("Mbps")); }
QString ClientScreenText::failedDuring(const QString &phase) const { return failedDuringText(present(phase)).value_or(QString()); }
QString ClientScreenText::errorText(const QString &message) const { return liveErrorText(present(message)); }
QString ClientScreenText::verdict(double d, bool sameHost) const { return resultVerdict(d, sameHost); }
QString ClientScreenText::sameHostNote() const { return norvalin::sameHostNote(); }
QString ClientScreenText::tile(double value, const QString &unit) const { return statTileText(value, unit); }
QString ClientScreenText::peerLine(const QString &name, const QString &type) const { return resultPeerLine(name, type); }

QVariantList ClientScreenText::knownServers(const QVariantList &discovered, const QVariantList &manual) const
{
    QVariantList out;
    for (const DiscoveredServer &s : norvalin::knownServers(servers(discovered), servers(manual))) {
        out.append(QVariantMap{{QStringLiteral("name"), s.name}, {QStringLiteral("model"), s.model},
                               {QStringLiteral("host"), s.host}, {QStringLiteral("port"), s.port},
                               {QStringLiteral("title"), serverCardTitle(s)},
                               {QStringLiteral("subtitle"), serverCardSubtitle(s)}});
    }
    return out;
}

QVariantMap ClientScreenText::checkManualAddress(const QString &host, const QString &port) const
{
    const ManualAddressCheck check = norvalin::checkManualAddress(host, port);
    return {{QStringLiteral("ok"), bool(check.address)},
            {QStringLiteral("host"), check.address ? check.address->host : QString()},
            {QStringLiteral("port"), check.address ? check.address->port : 0},
            {QStringLiteral("error"), check.error}};
}

QString ClientScreenText::manualFailure(const QString &host, int port) const
{
    return manualAddressFailure({host, port});
}

} // namespace norvalin
