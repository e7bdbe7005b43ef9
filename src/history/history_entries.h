#pragma once
// The records read back from the history database, and their JSON forms (keys are the
// database's column names; absent values are null).
#include "core/link_info.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace norvalin {

// One LAN result as this device saw it, joined with its network's label.
struct HistoryEntry {
    qint64 id = 0;     // the row's id, by which its samples are found
    QString direction; // "sent" or "received"
    QString peerName;
    QString peerKind;  // "app" or "browser"
    QString myRole;    // "client" or "server"
    double dlMbps = 0;
    double ulMbps = 0;
    double pingMs = 0;
    double jitterMs = 0;
    QString networkType;
    std::optional<QString> networkId;
    bool sameHost = false;
    QDateTime createdAt; // local time
    LinkInfo link;       // this device's
    LinkInfo peerLink;
    std::optional<QString> networkLabel;

    bool operator==(const HistoryEntry &) const = default;
};

// One internet result, joined with its network's label.
struct InternetHistoryEntry {
    qint64 id = 0;
    double dlMbps = 0;
    double ulMbps = 0;
    double pingMs = 0;
    std::optional<double> jitterMs; // absent when jitter was not measured
    std::optional<double> bloatMs;
    std::optional<QString> grade;
    QString networkType;
    std::optional<QString> networkId;
    QDateTime createdAt; // local time
    LinkInfo link;
    std::optional<QString> networkLabel;

    bool operator==(const InternetHistoryEntry &) const = default;
};

// All LAN results with one peer name.
struct PeerSummary {
    QString peerName;
    int testCount = 0;
    HistoryEntry latest;
    double bestDlMbps = 0;
    double bestUlMbps = 0;
    QList<double> recentDlMbps; // up to 20, newest first
};

// "2024-01-07T09:05:03.000Z": a time in UTC with milliseconds.
QString utcTimestamp(const QDateTime &time);

nlohmann::ordered_json toJson(const HistoryEntry &entry);
nlohmann::ordered_json toJson(const InternetHistoryEntry &entry);
nlohmann::ordered_json toJson(const PeerSummary &summary);

} // namespace norvalin
