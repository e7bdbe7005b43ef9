#include "internet/bottleneck.h"

#include "core/formatting.h"
#include "core/relative_time.h"

#include <cmath>

namespace norvalin {

namespace {

constexpr qint64 kReferenceAgeSeconds = 24 * 60 * 60;
constexpr double kBalancedRatio = 0.75;

bool usableRate(double mbps) { return std::isfinite(mbps) && mbps > 0; }

QString localSide(const std::optional<QString> &type)
{
    if (type == QStringLiteral("wifi")) return QStringLiteral("your Wi-Fi");
    if (type == QStringLiteral("ethernet")) return QStringLiteral("your wired network");
    return QStringLiteral("your local network");
}

} // namespace

BottleneckCase bottleneckVerdict(double internetMbps, double lanMbps)
{
    if (!usableRate(internetMbps) || !usableRate(lanMbps)) {
        return BottleneckCase::unknown;
    }
    if (std::min(internetMbps, lanMbps) / std::max(internetMbps, lanMbps) >= kBalancedRatio) {
        return BottleneckCase::balanced;
    }
    return internetMbps < lanMbps ? BottleneckCase::internetLimited : BottleneckCase::lanLimited;
}

BottleneckAssessment assessBottleneck(const QList<HistoryEntry> &lanEntries, const std::optional<QString> &networkId,
                                      const QString &networkType, const QDateTime &now, double internetMbps)
{
    BottleneckAssessment unknown;
    unknown.internetMbps = internetMbps;
    if (!networkId) {
        return unknown;
    }
    const HistoryEntry *reference = nullptr;
    for (const HistoryEntry &entry : lanEntries) {
        if (entry.sameHost || entry.networkType != networkType || entry.networkId != networkId ||
            !usableRate(entry.dlMbps) || entry.createdAt.secsTo(now) > kReferenceAgeSeconds) {
            continue;
        }
        if (!reference || entry.dlMbps > reference->dlMbps) {
            reference = &entry;
        }
    }
    if (!reference) {
        return unknown;
    }
    const BottleneckCase verdict = bottleneckVerdict(internetMbps, reference->dlMbps);
    if (verdict == BottleneckCase::unknown) {
        return unknown;
    }
    BottleneckAssessment a;
    a.verdict = verdict;
    a.internetMbps = internetMbps;
    a.lanMbps = reference->dlMbps;
    a.lanMeasuredAt = reference->createdAt;
    a.lanNetworkType = reference->networkType;
    return a;
}

QString bottleneckSentence(BottleneckCase verdict, const std::optional<QString> &lanNetworkType)
{
    const QString side = localSide(lanNetworkType);
    switch (verdict) {
    case BottleneckCase::internetLimited: {
        QString upper = side;
        upper[0] = upper[0].toUpper();
        return upper + QStringLiteral(" isn't the limit — your internet connection is.");
    }
    case BottleneckCase::lanLimited:
        return QStringLiteral("Your internet connection is faster than ") + side +
               QStringLiteral(" is carrying — the limit is inside your own network.");
    case BottleneckCase::balanced:
        return QStringLiteral("Both sides are similar — neither ") + side +
               QStringLiteral(" nor your internet connection stands out as the limit.");
    case BottleneckCase::unknown: break;
    }
    return QStringLiteral(
        "No recent LAN result on this network, so the limiting side is unknown — run a LAN test to find out.");
}

std::optional<QString> causeNote(BottleneckCase verdict)
{
    switch (verdict) {
    case BottleneckCase::internetLimited:
        return QStringLiteral("This shows where the limit is, not why. A plan ceiling, congestion between you and "
                              "your provider, and a failing modem all look the same from here.");
    case BottleneckCase::lanLimited:
        return QStringLiteral("This shows where the limit is, not why. Distance from the access point, "
                              "interference, old cabling and a slow switch port all look the same from here.");
    default: return std::nullopt;
    }
}

QString BottleneckAssessment::sentence() const { return bottleneckSentence(verdict, lanNetworkType); }

std::optional<QString> BottleneckAssessment::causeNote() const { return norvalin::causeNote(verdict); }

QString bottleneckEvidence(const BottleneckAssessment &assessment, const QDateTime &now)
{
    if (!assessment.lanMbps) {
        return QStringLiteral(
            "A LAN test measures device-to-device speed inside your own network, which is what makes the comparison "
            "possible. It needs a second device running Norvalin. Results recorded before this update do not say "
            "which network they were taken on, so they cannot be compared either.");
    }
    QString text = QStringLiteral("Compared with your best recent LAN test on this network");
    if (assessment.lanMeasuredAt) {
        text += QStringLiteral(" (") + relativeTime(*assessment.lanMeasuredAt, now) + QStringLiteral(")");
    }
    return text + QStringLiteral(": ") + formatMbps(assessment.lanMbps) + QStringLiteral(" across the LAN against ") +
           formatMbps(assessment.internetMbps) + QStringLiteral(" from the internet.");
}

QString bottleneckCaseName(BottleneckCase verdict)
{
    switch (verdict) {
    case BottleneckCase::internetLimited: return QStringLiteral("internetLimited");
    case BottleneckCase::lanLimited: return QStringLiteral("lanLimited");
    case BottleneckCase::balanced: return QStringLiteral("balanced");
    case BottleneckCase::unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace norvalin
