#pragma once
// How one device is attached to its network, with its JSON form and display texts.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace norvalin {

enum class LinkKind { wifi, ethernet, cellular, unknown };

QString linkKindName(LinkKind kind);

struct LinkInfo {
    LinkKind kind = LinkKind::unknown;
    std::optional<QString> wifiStandard;
    std::optional<int> wifiBandMhz;
    std::optional<int> linkRateMbps;
    std::optional<QString> cellularGen;
    std::optional<QString> carrierName;
    std::optional<QString> note;

    static const LinkInfo &unknownLink();

    nlohmann::ordered_json toJson() const;
    // Lenient: values of the wrong type become absent (or the unknown kind). Anything
    // that is not an object gives the unknown link.
    static LinkInfo fromJson(const nlohmann::json &value);
    static LinkInfo fromJson(const nlohmann::ordered_json &value);

    // "Wi-Fi 6 · 5 GHz · 1200 Mbps": fixed English for JSON and logs.
    QString summary() const;
    // The same in the reader's language and number notation, for screens.
    QString displaySummary() const;
    QString wifiLabel() const;
    // "LinkInfo({json})", for logs.
    QString toString() const;

    bool operator==(const LinkInfo &) const = default;
};

size_t qHash(const LinkInfo &link, size_t seed = 0);

} // namespace norvalin
