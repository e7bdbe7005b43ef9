#include "tools/devices/mdns_names.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace norvalin {

QMap<QString, QString> txtStrings(const DnsSdTxt &txt)
{
    QMap<QString, QString> out;
    for (const auto &[key, value] : txt) {
        if (!value) continue;
        // The text as sent: a leading byte order mark is a character of the value, not
        // something to drop (the decoder skips it unless told otherwise).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(*value);
        if (decoder.hasError()) continue;
        const QString name = QString::fromUtf8(key);
        if (!out.contains(name)) out.insert(name, text);
    }
    return out;
}

std::optional<QString> friendlyMdnsName(const std::optional<QString> &instanceName, const QMap<QString, QString> &txt)
{
    const QString fn = txt.value(QStringLiteral("fn")).trimmed();
    if (!fn.isEmpty()) return fn;
    if (!instanceName) return std::nullopt;
    const QString name = instanceName->trimmed();
    if (name.isEmpty()) return std::nullopt;
    static const QRegularExpression hardwarePrefixed(QStringLiteral("^[0-9a-fA-F]{12}@(.*)$"),
                                                     QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = hardwarePrefixed.match(name); m.hasMatch()) {
        const QString rest = m.captured(1).trimmed();
        if (rest.isEmpty()) return std::nullopt;
        return rest;
    }
    static const QRegularExpression opaque(QStringLiteral("^[0-9a-fA-F-]{12,}$"));
    if (opaque.match(name).hasMatch()) return std::nullopt;
    return name;
}

QMap<QString, QString> mdnsNamesFrom(const QList<QList<DnsSdFoundService>> &servicesByPriority)
{
    QMap<QString, QString> names;
    for (const QList<DnsSdFoundService> &services : servicesByPriority) {
        for (const DnsSdFoundService &service : services) {
            const std::optional<QString> name =
                friendlyMdnsName(service.name, service.txt ? txtStrings(*service.txt) : QMap<QString, QString>{});
            if (!name || !service.addresses) continue;
            for (const auto &[address, family] : *service.addresses) {
                if (family != DnsSdFoundService::Family::IPv4) continue;
                if (!names.contains(address)) names.insert(address, *name);
            }
        }
    }
    return names;
}

} // namespace norvalin
