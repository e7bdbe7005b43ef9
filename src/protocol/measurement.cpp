#include "protocol/measurement.h"

namespace norvalin {

nlohmann::ordered_json TestResultRecord::toJson() const
{
    nlohmann::ordered_json j;
    j["device_name"] = deviceName.toStdString();
    j["dl_mbps"] = dlMbps;
    j["ul_mbps"] = ulMbps;
    j["ping_ms"] = pingMs;
    j["jitter_ms"] = jitterMs;
    j["client_kind"] = clientKind.toStdString();
    return j;
}

ServerIdentity ServerIdentity::fromInfoJson(const nlohmann::json &info)
{
    ServerIdentity identity;
    if (!info.is_object()) {
        return identity;
    }
    auto text = [&](const char *key) {
        auto it = info.find(key);
        if (it == info.end() || it->is_null()) return QString();
        if (it->is_string()) return QString::fromStdString(it->get<std::string>());
        return QString::fromStdString(it->dump());
    };
    identity.name = text("name");
    identity.model = text("model");
    identity.networkType = text("network_type");
    auto link = info.find("link");
    identity.link = link == info.end() ? LinkInfo::unknownLink() : LinkInfo::fromJson(*link);
    return identity;
}

} // namespace norvalin
