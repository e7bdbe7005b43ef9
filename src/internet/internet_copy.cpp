#include "internet/internet_copy.h"

#include "core/formatting.h"

#include <QLocale>
#include <cmath>

namespace norvalin {

QString internetRateText(double mbps)
{
    return (std::isfinite(mbps) ? QString::number(mbps, 'f', 1) : QStringLiteral("—")) + QStringLiteral(" Mbps");
}

QString internetPingLine(double pingMs, std::optional<double> jitterMs)
{
    if (!(pingMs > 0)) return QString();
    return QStringLiteral("Ping %1 · jitter %2").arg(formatMs(pingMs), formatMs(jitterMs));
}

QString internetFailedNote()
{
    return QStringLiteral("No speed is reported for a failed run. A test that could not complete has no honest number "
                          "to show.");
}

QString internetTestingLine() { return QStringLiteral("Testing against Cloudflare's public speed-test service"); }

QString bufferbloatHeadline(const LatencyUnderLoadSummary &summary)
{
    if (!summary.bloat || !std::isfinite(*summary.bloat)) {
        return QStringLiteral("Latency under load was not measured on this run.");
    }
    QString suffix;
    if (summary.loadedPhase == LoadPhase::download) suffix = QStringLiteral(" while downloading");
    if (summary.loadedPhase == LoadPhase::upload) suffix = QStringLiteral(" while uploading");
    if (*summary.bloat > 0) return QStringLiteral("Latency rose by ") + formatMs(summary.bloat) + suffix + QLatin1Char('.');
    return QStringLiteral("No added latency") + suffix +
           QStringLiteral(" — your connection stayed as responsive under load as it was when idle.");
}

QString gradeDescription(BufferbloatGrade grade)
{
    switch (grade) {
    case BufferbloatGrade::a: return QStringLiteral("Calls, video and games stay responsive even while the link is busy.");
    case BufferbloatGrade::b:
        return QStringLiteral("Calls feel slightly late to react during big transfers, but do not break up.");
    case BufferbloatGrade::c:
        return QStringLiteral("Calls, remote desktop and games start to feel laggy during big transfers.");
    case BufferbloatGrade::d: return QStringLiteral("Expect people to talk over each other on calls while the link is busy.");
    case BufferbloatGrade::f: return QStringLiteral("Real-time use is effectively broken while the link is busy.");
    }
    return QString();
}

QString latencyBreakdown(const LatencyUnderLoadSummary &summary)
{
    QStringList parts;
    if (summary.idle) parts << QStringLiteral("Idle ") + formatMs(summary.idle);
    if (summary.download) parts << QStringLiteral("Download ") + formatMs(summary.download);
    if (summary.upload) parts << QStringLiteral("Upload ") + formatMs(summary.upload);
    return parts.join(QStringLiteral(" · "));
}

QString responsivenessLine(const LatencyUnderLoadSummary &summary)
{
    const std::optional<int> rpm = summary.responsivenessRpm();
    if (!rpm) return QString();
    return QStringLiteral("Responsiveness: %1 round trips per minute under load").arg(QLocale::c().toString(*rpm));
}

std::optional<QString> edgeAndIpLine(const std::optional<CloudflareTrace> &trace)
{
    if (!trace) return std::nullopt;
    QStringList parts;
    if (trace->ip) parts << QStringLiteral("Public IP ") + *trace->ip;
    if (trace->colo) parts << QStringLiteral("Cloudflare edge ") + *trace->colo;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString edgeNote()
{
    return QStringLiteral("The edge code identifies the Cloudflare location that served this test, not a city. Norvalin "
                          "is not told your ISP.");
}

QString noPublicIpText() { return QStringLiteral("Public IP unavailable for this run."); }

QStringList measurementDetailLines(const InternetTestResult &result, const QString &networkType,
                                   const std::optional<QString> &networkId)
{
    QStringList lines;
    lines << QStringLiteral("Run time: %1 s").arg(QString::number(double(result.elapsed.count()) / 1000.0, 'f', 1));
    const auto &down = result.cfL4Download;
    const auto &up = result.cfL4Upload;
    if (down && down->minRtt) lines << QStringLiteral("Edge min RTT (download): ") + formatMs(down->minRtt);
    if (up && up->minRtt) lines << QStringLiteral("Edge min RTT (upload): ") + formatMs(up->minRtt);
    if (down && down->lost) lines << QStringLiteral("Edge-reported lost packets (download): %1").arg(*down->lost);
    if (up && up->retrans) lines << QStringLiteral("Edge-reported retransmits (upload): %1").arg(*up->retrans);
    if (result.uploadAccountingRatio) {
        lines << QStringLiteral("Upload accounting (ours ÷ Cloudflare's): ") +
                     QString::number(*result.uploadAccountingRatio, 'f', 3);
    }
    if (networkId) lines << QStringLiteral("Network match key: ") + *networkId;
    lines << QStringLiteral("Connection type: ") + networkType;
    return lines;
}

QString measurementDetailsNote()
{
    return QStringLiteral("Edge figures are Cloudflare's own view of the connection, not our measurement. The accounting "
                          "ratio compares the bytes we counted against the bytes Cloudflare says it received.");
}

QString wirelessReferenceNote()
{
    return QStringLiteral(
        "This LAN figure was measured over Wi-Fi. If the other device was on Wi-Fi too, every frame crossed the air "
        "twice through the access point, so the real capacity of each link is around double the LAN number — read it "
        "as a floor. Put one end on Ethernet to measure a single wireless link on its own.");
}

QString networkMatchNote()
{
    return QStringLiteral("Networks are matched by your device's local IP range, not identified — two different networks "
                          "using the same range can look alike.");
}

} // namespace norvalin
