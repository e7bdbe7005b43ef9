#include "internet/internet_copy.h"

#include "core/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace norvalin {

QString internetRateText(double mbps)
{
    return (std::isfinite(mbps) ? localeNumber(mbps, 1) : QStringLiteral("—")) + QStringLiteral(" Mbps");
}

QString internetPingLine(double pingMs, std::optional<double> jitterMs)
{
    if (!(pingMs > 0)) return QString();
    return QCoreApplication::translate("InternetCopy", "Ping %1 · jitter %2").arg(formatMs(pingMs), formatMs(jitterMs));
}

QString internetFailedNote()
{
    return QCoreApplication::translate("InternetCopy",
                                       "No speed is reported for a failed run. A test that could not complete has no "
                                       "honest number to show.");
}

QString internetTestingLine()
{
    return QCoreApplication::translate("InternetCopy", "Testing against Cloudflare's public speed-test service");
}

QString bufferbloatHeadline(const LatencyUnderLoadSummary &summary)
{
    if (!summary.bloat || !std::isfinite(*summary.bloat)) {
        return QCoreApplication::translate("InternetCopy", "Latency under load was not measured on this run.");
    }
    const bool down = summary.loadedPhase == LoadPhase::download;
    const bool up = summary.loadedPhase == LoadPhase::upload;
    if (*summary.bloat > 0) {
        const QString rise = formatMs(summary.bloat);
        if (down) return QCoreApplication::translate("InternetCopy", "Latency rose by %1 while downloading.").arg(rise);
        if (up) return QCoreApplication::translate("InternetCopy", "Latency rose by %1 while uploading.").arg(rise);
        return QCoreApplication::translate("InternetCopy", "Latency rose by %1.").arg(rise);
    }
    if (down) {
        return QCoreApplication::translate("InternetCopy", "No added latency while downloading — your connection "
                                                           "stayed as responsive under load as it was when idle.");
    }
    if (up) {
        return QCoreApplication::translate("InternetCopy", "No added latency while uploading — your connection stayed "
                                                           "as responsive under load as it was when idle.");
    }
    return QCoreApplication::translate(
        "InternetCopy", "No added latency — your connection stayed as responsive under load as it was when idle.");
}

QString gradeDescription(BufferbloatGrade grade)
{
    switch (grade) {
    case BufferbloatGrade::a:
        return QCoreApplication::translate("InternetCopy",
                                           "Calls, video and games stay responsive even while the link is busy.");
    case BufferbloatGrade::b:
        return QCoreApplication::translate(
            "InternetCopy", "Calls feel slightly late to react during big transfers, but do not break up.");
    case BufferbloatGrade::c:
        return QCoreApplication::translate("InternetCopy",
                                           "Calls, remote desktop and games start to feel laggy during big transfers.");
    case BufferbloatGrade::d:
        return QCoreApplication::translate("InternetCopy",
                                           "Expect people to talk over each other on calls while the link is busy.");
    case BufferbloatGrade::f:
        return QCoreApplication::translate("InternetCopy", "Real-time use is effectively broken while the link is busy.");
    }
    return QString();
}

QString latencyBreakdown(const LatencyUnderLoadSummary &summary)
{
    QStringList parts;
    //: The median latency while the connection is idle, e.g. "Idle 12 ms".
    if (summary.idle) parts << QCoreApplication::translate("InternetCopy", "Idle %1").arg(formatMs(summary.idle));
    //: The median latency while downloading, e.g. "Download 54 ms".
    if (summary.download) parts << QCoreApplication::translate("InternetCopy", "Download %1").arg(formatMs(summary.download));
    //: The median latency while uploading, e.g. "Upload 20 ms".
    if (summary.upload) parts << QCoreApplication::translate("InternetCopy", "Upload %1").arg(formatMs(summary.upload));
    return parts.join(QStringLiteral(" · "));
}

QString responsivenessLine(const LatencyUnderLoadSummary &summary)
{
    const std::optional<int> rpm = summary.responsivenessRpm();
    if (!rpm) return QString();
    return QCoreApplication::translate("InternetCopy", "Responsiveness: %1 round trips per minute under load")
        .arg(QLocale().toString(*rpm));
}

std::optional<QString> edgeAndIpLine(const std::optional<CloudflareTrace> &trace)
{
    if (!trace) return std::nullopt;
    QStringList parts;
    if (trace->ip) parts << QCoreApplication::translate("InternetCopy", "Public IP %1").arg(*trace->ip);
    //: %1 is the code of the Cloudflare location (data centre) that answered, e.g. "FRA".
    if (trace->colo) parts << QCoreApplication::translate("InternetCopy", "Cloudflare edge %1").arg(*trace->colo);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString edgeNote()
{
    return QCoreApplication::translate("InternetCopy",
                                       "The edge code identifies the Cloudflare location that served this test, not a "
                                       "city. Norvalin is not told your ISP.");
}

QString noPublicIpText() { return QCoreApplication::translate("InternetCopy", "Public IP unavailable for this run."); }

QString networkTypeText(const QString &networkType)
{
    //: A kind of connection, as shown after "Connection type:".
    if (networkType == QStringLiteral("wifi")) return QCoreApplication::translate("InternetCopy", "wifi");
    //: A kind of connection, as shown after "Connection type:".
    if (networkType == QStringLiteral("ethernet")) return QCoreApplication::translate("InternetCopy", "ethernet");
    //: A kind of connection (mobile data), as shown after "Connection type:".
    if (networkType == QStringLiteral("cellular")) return QCoreApplication::translate("InternetCopy", "cellular");
    //: The kind of connection could not be found out; shown after "Connection type:".
    if (networkType == QStringLiteral("unknown")) return QCoreApplication::translate("InternetCopy", "unknown");
    return networkType;
}

QStringList measurementDetailLines(const InternetTestResult &result, const QString &networkType,
                                   const std::optional<QString> &networkId)
{
    QStringList lines;
    lines << QCoreApplication::translate("InternetCopy", "Run time: %1 s")
                 .arg(QLocale().toString(double(result.elapsed.count()) / 1000.0, 'f', 1));
    const auto &down = result.cfL4Download;
    const auto &up = result.cfL4Upload;
    if (down && down->minRtt) {
        lines << QCoreApplication::translate("InternetCopy", "Edge min RTT (download): %1").arg(formatMs(down->minRtt));
    }
    if (up && up->minRtt) {
        lines << QCoreApplication::translate("InternetCopy", "Edge min RTT (upload): %1").arg(formatMs(up->minRtt));
    }
    if (down && down->lost) {
        lines << QCoreApplication::translate("InternetCopy", "Edge-reported lost packets (download): %1")
                     .arg(QLocale().toString(*down->lost));
    }
    if (up && up->retrans) {
        lines << QCoreApplication::translate("InternetCopy", "Edge-reported retransmits (upload): %1")
                     .arg(QLocale().toString(*up->retrans));
    }
    if (result.uploadAccountingRatio) {
        lines << QCoreApplication::translate("InternetCopy", "Upload accounting (ours ÷ Cloudflare's): %1")
                     .arg(QLocale().toString(*result.uploadAccountingRatio, 'f', 3));
    }
    //: %1 is the local address range the network is recognised by, e.g. "192.168.1.0/24".
    if (networkId) lines << QCoreApplication::translate("InternetCopy", "Network match key: %1").arg(*networkId);
    lines << QCoreApplication::translate("InternetCopy", "Connection type: %1").arg(networkTypeText(networkType));
    return lines;
}

QString measurementDetailsNote()
{
    return QCoreApplication::translate("InternetCopy",
                                       "Edge figures are Cloudflare's own view of the connection, not our measurement. "
                                       "The accounting ratio compares the bytes we counted against the bytes "
                                       "Cloudflare says it received.");
}

QString wirelessReferenceNote()
{
    return QCoreApplication::translate(
        "InternetCopy",
        "This LAN figure was measured over Wi-Fi. If the other device was on Wi-Fi too, every frame crossed the air "
        "twice through the access point, so the real capacity of each link is around double the LAN number — read it "
        "as a floor. Put one end on Ethernet to measure a single wireless link on its own.");
}

QString networkMatchNote()
{
    return QCoreApplication::translate("InternetCopy",
                                       "Networks are matched by your device's local IP range, not identified — two "
                                       "different networks using the same range can look alike.");
}

} // namespace norvalin
