#include "internet/bottleneck.h"

#include "core/formatting.h"
#include "core/relative_time.h"

#include <cmath>

namespace norvalin {

namespace {

constexpr qint64 kReferenceAgeSeconds = 24 * 60 * 60;
constexpr double kBalancedRatio = 0.75;

bool usableRate(double mbps) { return std::isfinite(mbps) && mbps > 0; }

enum class LocalSide { wifi, wired, other };

LocalSide localSide(const std::optional<QString> &type)
{
    if (type == QStringLiteral("wifi")) return LocalSide::wifi;
    if (type == QStringLiteral("ethernet")) return LocalSide::wired;
    return LocalSide::other;
}

constexpr char kContext[] = "BottleneckWording";

// One sentence per verdict and local side: the side's words change with the sentence around them.
const char *const kSentences[3][3] = {
    {QT_TRANSLATE_NOOP("BottleneckWording", "Your Wi-Fi isn't the limit — your internet connection is."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Your wired network isn't the limit — your internet connection is."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Your local network isn't the limit — your internet connection is.")},
    {QT_TRANSLATE_NOOP("BottleneckWording", "Your internet connection is faster than your Wi-Fi is carrying — the "
                                            "limit is inside your own network."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Your internet connection is faster than your wired network is carrying — "
                                            "the limit is inside your own network."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Your internet connection is faster than your local network is carrying — "
                                            "the limit is inside your own network.")},
    {QT_TRANSLATE_NOOP("BottleneckWording", "Both sides are similar — neither your Wi-Fi nor your internet connection "
                                            "stands out as the limit."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Both sides are similar — neither your wired network nor your internet "
                                            "connection stands out as the limit."),
     QT_TRANSLATE_NOOP("BottleneckWording", "Both sides are similar — neither your local network nor your internet "
                                            "connection stands out as the limit.")},
};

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

QString bottleneckSentence(BottleneckCase verdict, const std::optional<QString> &lanNetworkType, Reader reader)
{
    const Wording w(kContext, reader);
    const int side = int(localSide(lanNetworkType));
    switch (verdict) {
    case BottleneckCase::internetLimited: return w.text(kSentences[0][side]);
    case BottleneckCase::lanLimited: return w.text(kSentences[1][side]);
    case BottleneckCase::balanced: return w.text(kSentences[2][side]);
    case BottleneckCase::unknown: break;
    }
    return w.text(QT_TRANSLATE_NOOP("BottleneckWording", "No recent LAN result on this network, so the limiting side "
                                                         "is unknown — run a LAN test to find out."));
}

std::optional<QString> causeNote(BottleneckCase verdict, Reader reader)
{
    const Wording w(kContext, reader);
    switch (verdict) {
    case BottleneckCase::internetLimited:
        return w.text(QT_TRANSLATE_NOOP("BottleneckWording",
                                        "This shows where the limit is, not why. A plan ceiling, congestion between "
                                        "you and your provider, and a failing modem all look the same from here."));
    case BottleneckCase::lanLimited:
        return w.text(QT_TRANSLATE_NOOP("BottleneckWording",
                                        "This shows where the limit is, not why. Distance from the access point, "
                                        "interference, old cabling and a slow switch port all look the same from "
                                        "here."));
    default: return std::nullopt;
    }
}

QString BottleneckAssessment::sentence(Reader reader) const { return bottleneckSentence(verdict, lanNetworkType, reader); }

std::optional<QString> BottleneckAssessment::causeNote(Reader reader) const { return norvalin::causeNote(verdict, reader); }

QString bottleneckEvidence(const BottleneckAssessment &assessment, const QDateTime &now, Reader reader)
{
    const Wording w(kContext, reader);
    if (!assessment.lanMbps) {
        return w.text(QT_TRANSLATE_NOOP(
            "BottleneckWording",
            "A LAN test measures device-to-device speed inside your own network, which is what makes the comparison "
            "possible. It needs a second device running Norvalin. Results recorded before this update do not say "
            "which network they were taken on, so they cannot be compared either."));
    }
    const auto mbps = [&w](double value) {
        return std::isfinite(value) ? w.decimal(value, 1) + QStringLiteral(" Mbps") : QStringLiteral("\u2014");
    };
    const QString lan = mbps(*assessment.lanMbps);
    const QString internet = mbps(assessment.internetMbps);
    if (assessment.lanMeasuredAt) {
        //: %1 is how long ago the LAN test was (e.g. "3h ago"), %2 the LAN speed, %3 the internet speed.
        return w.text(QT_TRANSLATE_NOOP("BottleneckWording",
                                        "Compared with your best recent LAN test on this network (%1): %2 across the "
                                        "LAN against %3 from the internet."))
            .arg(reader == Reader::json ? fixedRelativeTime(*assessment.lanMeasuredAt, now)
                                        : relativeTime(*assessment.lanMeasuredAt, now),
                 lan, internet);
    }
    return w.text(QT_TRANSLATE_NOOP("BottleneckWording", "Compared with your best recent LAN test on this network: %1 "
                                                         "across the LAN against %2 from the internet."))
        .arg(lan, internet);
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
