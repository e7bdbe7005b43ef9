#include "history/history_entries.h"

namespace norvalin {

namespace {

nlohmann::ordered_json text(const QString &value) { return value.toStdString(); }

nlohmann::ordered_json optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json optionalNumber(const std::optional<double> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

} // namespace

QString utcTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

nlohmann::ordered_json toJson(const HistoryEntry &entry)
{
    nlohmann::ordered_json j;
    j["id"] = entry.id;
    j["direction"] = text(entry.direction);
    j["peer_name"] = text(entry.peerName);
    j["peer_kind"] = text(entry.peerKind);
    j["my_role"] = text(entry.myRole);
    j["dl_mbps"] = entry.dlMbps;
    j["ul_mbps"] = entry.ulMbps;
    j["ping_ms"] = entry.pingMs;
    j["jitter_ms"] = entry.jitterMs;
    j["network_type"] = text(entry.networkType);
    j["network_id"] = optionalText(entry.networkId);
    j["same_host"] = entry.sameHost;
    j["created_at"] = text(utcTimestamp(entry.createdAt));
    j["link"] = entry.link.toJson();
    j["peer_link"] = entry.peerLink.toJson();
    j["network_label"] = optionalText(entry.networkLabel);
    return j;
}

nlohmann::ordered_json toJson(const InternetHistoryEntry &entry)
{
    nlohmann::ordered_json j;
    j["id"] = entry.id;
    j["dl_mbps"] = entry.dlMbps;
    j["ul_mbps"] = entry.ulMbps;
    j["ping_ms"] = entry.pingMs;
    j["jitter_ms"] = optionalNumber(entry.jitterMs);
    j["bloat_ms"] = optionalNumber(entry.bloatMs);
    j["grade"] = optionalText(entry.grade);
    j["network_type"] = text(entry.networkType);
    j["network_id"] = optionalText(entry.networkId);
    j["created_at"] = text(utcTimestamp(entry.createdAt));
    j["link"] = entry.link.toJson();
    j["network_label"] = optionalText(entry.networkLabel);
    return j;
}

nlohmann::ordered_json toJson(const PeerSummary &summary)
{
    nlohmann::ordered_json j;
    j["peer_name"] = text(summary.peerName);
    j["test_count"] = summary.testCount;
    j["best_dl_mbps"] = summary.bestDlMbps;
    j["best_ul_mbps"] = summary.bestUlMbps;
    j["recent_dl_mbps"] = nlohmann::ordered_json::array();
    for (double dl : summary.recentDlMbps) {
        j["recent_dl_mbps"].push_back(dl);
    }
    j["latest"] = toJson(summary.latest);
    return j;
}

} // namespace norvalin
