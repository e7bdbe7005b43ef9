#include "protocol/measurement.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace norvalin {

namespace {

std::optional<double> measurement(const nlohmann::json &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!(value >= 0.0 && value <= kMaxMeasurement)) {
        return std::nullopt;
    }
    return value;
}

ParsedTestResult refused(std::string error) { return {std::nullopt, std::move(error)}; }

// Whether a value holds arrays or objects more than limit levels deep, found without
// recursion: the JSON library writes a value's text form recursively, so a value nested
// some ten thousand levels deep (a few tens of KiB of "[") would exhaust the stack there.
bool nestsDeeperThan(const nlohmann::json &value, int limit)
{
    std::vector<std::pair<const nlohmann::json *, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured()) continue;
        if (depth + 1 > limit) return true;
        for (const nlohmann::json &child : *at) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

// Deeper than this, no value is a name or a link of the protocol.
constexpr int kMaxDepth = 32;

} // namespace

ParsedTestResult parseTestResult(const QByteArray &body)
{
    const nlohmann::json json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return refused("invalid json");
    }
    QString name;
    if (auto it = json.find("device_name"); it != json.end() && nestsDeeperThan(*it, kMaxDepth)) {
        // Its text form would have at least two characters per level: too long anyway.
        return refused("invalid device_name");
    } else if (it != json.end() && !it->is_null()) {
        name = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    }
    name = name.trimmed();
    if (name.isEmpty() || name.size() > kMaxNameLength) {
        return refused("invalid device_name");
    }
    TestResultRecord record;
    record.deviceName = name;
    double *targets[] = {&record.dlMbps, &record.ulMbps, &record.pingMs, &record.jitterMs};
    const char *keys[] = {"dl_mbps", "ul_mbps", "ping_ms", "jitter_ms"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = measurement(json, keys[i]);
        if (!value) {
            return refused(std::string("invalid ") + keys[i]);
        }
        *targets[i] = *value;
    }
    if (auto it = json.find("processor_limited"); it != json.end() && it->is_boolean()) {
        record.clientProcessorLimited = it->get<bool>();
    }
    if (auto it = json.find("client_kind"); it != json.end() && it->is_string()) {
        const std::string kind = it->get<std::string>();
        if (kind == "app" || kind == "browser") {
            record.clientKind = QString::fromStdString(kind);
        }
    }
    return {std::move(record), {}};
}

nlohmann::ordered_json TestResultRecord::toJson() const
{
    nlohmann::ordered_json j;
    j["device_name"] = deviceName.toStdString();
    j["dl_mbps"] = dlMbps;
    j["ul_mbps"] = ulMbps;
    j["ping_ms"] = pingMs;
    j["jitter_ms"] = jitterMs;
    j["client_kind"] = clientKind.toStdString();
    if (clientProcessorLimited) j["processor_limited"] = true;
    return j;
}

QByteArray serverCpuHeaderValue(double load)
{
    return QByteArray::number(std::isfinite(load) ? std::max(load, 0.0) : 0.0, 'f', 2);
}

std::optional<double> parseServerCpuHeader(const QByteArray &value)
{
    bool ok = false;
    const double load = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(load) || load < 0.0) return std::nullopt;
    return load;
}

ServerIdentity ServerIdentity::fromInfoJson(const nlohmann::json &info)
{
    ServerIdentity identity;
    if (!info.is_object()) {
        return identity;
    }
    auto text = [&](const char *key) {
        auto it = info.find(key);
        if (it == info.end() || it->is_null() || nestsDeeperThan(*it, kMaxDepth)) return QString();
        if (it->is_string()) return QString::fromStdString(it->get<std::string>());
        return QString::fromStdString(it->dump());
    };
    identity.name = text("name");
    identity.model = text("model");
    identity.networkType = text("network_type");
    auto link = info.find("link");
    const bool usableLink = link != info.end() && !nestsDeeperThan(*link, kMaxDepth);
    identity.link = usableLink ? LinkInfo::fromJson(*link) : LinkInfo::unknownLink();
    return identity;
}

} // namespace norvalin
