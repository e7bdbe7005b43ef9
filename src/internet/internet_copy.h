#pragma once
// The internet screens' wording: the live test's lines, and the result's cards
// (latency under load, where the service answered from, the measurement details).
#include "internet/cloudflare_trace.h"
#include "internet/internet_progress.h"
#include "core/latency_under_load.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace norvalin {

// "245.3 Mbps".
QString internetRateText(double mbps);
// "Ping {ping} · jitter {jitter}", or nothing while no ping has been measured.
QString internetPingLine(double pingMs, std::optional<double> jitterMs);
// "No speed is reported for a failed run. ..."
QString internetFailedNote();
QString internetTestingLine();

// "Latency rose by 42 ms while downloading.", "No added latency ...", or "not measured".
QString bufferbloatHeadline(const LatencyUnderLoadSummary &summary);
QString gradeDescription(BufferbloatGrade grade);
// "Idle 12 ms · Download 54 ms · Upload 20 ms", the present ones.
QString latencyBreakdown(const LatencyUnderLoadSummary &summary);
// "Responsiveness: 1,111 round trips per minute under load", or nothing without a loaded latency.
QString responsivenessLine(const LatencyUnderLoadSummary &summary);

// "Public IP {ip} · Cloudflare edge {colo}", the present ones; nothing without either.
std::optional<QString> edgeAndIpLine(const std::optional<CloudflareTrace> &trace);
QString edgeNote();
QString noPublicIpText();

// A connection kind ("wifi", "ethernet", "cellular", "unknown") in the user's words; others as they are.
QString networkTypeText(const QString &networkType);
// The lines of "Measurement details", each only when its value exists.
QStringList measurementDetailLines(const InternetTestResult &result, const QString &networkType,
                                   const std::optional<QString> &networkId);
QString measurementDetailsNote();

// The note under a LAN reference taken over Wi-Fi, and the one under a decided verdict.
QString wirelessReferenceNote();
QString networkMatchNote();

} // namespace norvalin
