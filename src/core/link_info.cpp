#include "core/link_info.h"

#include "core/formatting.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <limits>

namespace norvalin {

namespace {

template <typename Json>
QString textForm(const Json &value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.template get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

template <typename Json>
std::optional<QString> optionalText(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    QString text = textForm(*it);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

template <typename Json>
std::optional<int> optionalInt(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_number()) {
        const double v = std::trunc(it->template get<double>());
        if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(v);
    }
    bool ok = false;
    const int parsed = textForm(*it).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return parsed;
}

template <typename Json>
LinkInfo readLink(const Json &value)
{
    LinkInfo link;
    if (!value.is_object()) {
        return link;
    }
    auto kindIt = value.find("kind");
    const QString kindText = (kindIt == value.end() || kindIt->is_null()) ? QString() : textForm(*kindIt);
    for (LinkKind k : {LinkKind::wifi, LinkKind::ethernet, LinkKind::cellular, LinkKind::unknown}) {
        if (kindText == linkKindName(k)) {
            link.kind = k;
        }
    }
    link.wifiStandard = optionalText(value, "wifi_standard");
    link.wifiBandMhz = optionalInt(value, "wifi_band_mhz");
    link.linkRateMbps = optionalInt(value, "link_rate_mbps");
    link.cellularGen = optionalText(value, "cellular_gen");
    link.carrierName = optionalText(value, "carrier_name");
    link.note = optionalText(value, "note");
    return link;
}

} // namespace

QString linkKindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::wifi:
        return QStringLiteral("wifi");
    case LinkKind::ethernet:
        return QStringLiteral("ethernet");
    case LinkKind::cellular:
        return QStringLiteral("cellular");
    case LinkKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

const LinkInfo &LinkInfo::unknownLink()
{
    static const LinkInfo value;
    return value;
}

nlohmann::ordered_json LinkInfo::toJson() const
{
    nlohmann::ordered_json j;
    j["kind"] = linkKindName(kind).toStdString();
    if (wifiStandard) j["wifi_standard"] = wifiStandard->toStdString();
    if (wifiBandMhz) j["wifi_band_mhz"] = *wifiBandMhz;
    if (linkRateMbps) j["link_rate_mbps"] = *linkRateMbps;
    if (cellularGen) j["cellular_gen"] = cellularGen->toStdString();
    if (carrierName) j["carrier_name"] = carrierName->toStdString();
    if (note) j["note"] = note->toStdString();
    return j;
}

LinkInfo LinkInfo::fromJson(const nlohmann::json &value) { return readLink(value); }
LinkInfo LinkInfo::fromJson(const nlohmann::ordered_json &value) { return readLink(value); }

QString LinkInfo::wifiLabel() const
{
    if (wifiStandard == QStringLiteral("802.11n")) return QStringLiteral("Wi-Fi 4");
    if (wifiStandard == QStringLiteral("802.11ac")) return QStringLiteral("Wi-Fi 5");
    if (wifiStandard == QStringLiteral("802.11ax")) return QStringLiteral("Wi-Fi 6");
    if (wifiStandard == QStringLiteral("802.11be")) return QStringLiteral("Wi-Fi 7");
    return QStringLiteral("Wi-Fi");
}

namespace {

// The summary's words and numbers, fixed for machine output or in the reader's language.
QString summaryOf(const LinkInfo &link, bool forPeople)
{
    const auto word = [forPeople](const char *text) {
        return forPeople ? QCoreApplication::translate("LinkInfo", text) : QString::fromUtf8(text);
    };
    const auto number = [forPeople](double value, int decimals) {
        return forPeople ? localeNumber(value, decimals) : QString::number(value, 'f', decimals);
    };
    QStringList parts;
    switch (link.kind) {
    case LinkKind::unknown:
        //: The way a device was connected was not recorded.
        return word(QT_TRANSLATE_NOOP("LinkInfo", "Not recorded"));
    case LinkKind::wifi:
        parts << link.wifiLabel();
        if (link.wifiBandMhz) {
            const int band = *link.wifiBandMhz;
            if (band >= 5925) parts << word(QT_TRANSLATE_NOOP("LinkInfo", "%1 GHz")).arg(number(6, 0));
            else if (band >= 4900) parts << word(QT_TRANSLATE_NOOP("LinkInfo", "%1 GHz")).arg(number(5, 0));
            else if (band >= 2400) parts << word(QT_TRANSLATE_NOOP("LinkInfo", "%1 GHz")).arg(number(2.4, 1));
        }
        break;
    case LinkKind::ethernet:
        parts << QStringLiteral("Ethernet");
        break;
    case LinkKind::cellular: {
        //: A mobile data connection whose generation (4G, 5G) is not known.
        parts << link.cellularGen.value_or(word(QT_TRANSLATE_NOOP("LinkInfo", "Cellular")));
        const QString carrier = link.carrierName.value_or(QString()).trimmed();
        if (!carrier.isEmpty()) parts << carrier;
        break;
    }
    }
    if (link.linkRateMbps) {
        //: The rate the link was negotiated at.
        parts << word(QT_TRANSLATE_NOOP("LinkInfo", "%1 Mbps")).arg(number(*link.linkRateMbps, 0));
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace

QString LinkInfo::summary() const { return summaryOf(*this, false); }

QString LinkInfo::displaySummary() const { return summaryOf(*this, true); }

QString LinkInfo::toString() const
{
    return QStringLiteral("LinkInfo(") + QString::fromStdString(toJson().dump()) + QLatin1Char(')');
}

size_t qHash(const LinkInfo &link, size_t seed)
{
    auto opt = [](const auto &v) { return v ? ::qHash(*v) : size_t(0x9e3779b9); };
    return qHashMulti(seed, static_cast<int>(link.kind), opt(link.wifiStandard), opt(link.wifiBandMhz),
                      opt(link.linkRateMbps), opt(link.cellularGen), opt(link.carrierName), opt(link.note));
}

} // namespace norvalin
