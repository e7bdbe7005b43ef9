#include "core/latency_copy.h"

#include "core/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace norvalin {

namespace {

QString msText(double ms)
{
    return keptTogether(QCoreApplication::translate("LatencyWording", "%1 ms").arg(localeNumber(ms, ms < 10 ? 1 : 0)));
}

} // namespace

QString latencyMediansLine(const LatencyUnderLoadSummary &summary)
{
    QStringList parts;
    //: The latency while nothing else ran; %1 is a time in ms.
    if (summary.idle) parts << QCoreApplication::translate("LatencyWording", "idle %1").arg(msText(*summary.idle));
    if (summary.download)
        parts << QCoreApplication::translate("LatencyWording", "downloading %1").arg(msText(*summary.download));
    if (summary.upload)
        parts << QCoreApplication::translate("LatencyWording", "uploading %1").arg(msText(*summary.upload));
    if (parts.isEmpty()) return {};
    return QCoreApplication::translate("LatencyWording", "Latency: %1").arg(parts.join(QStringLiteral(" · ")));
}

QString latencyBloatLine(const LatencyUnderLoadSummary &summary)
{
    if (!summary.bloat || !summary.grade) return {};
    const double bloat = *summary.bloat;
    const QString grade = gradeLetter(*summary.grade);
    if (std::abs(bloat) < 0.05)
        //: %1 is a letter grade from A to F.
        return QCoreApplication::translate("LatencyWording", "Grade %1: latency did not change under load").arg(grade);
    if (bloat > 0)
        return QCoreApplication::translate("LatencyWording", "Grade %1: latency rose by %2 under load")
            .arg(grade, msText(bloat));
    return QCoreApplication::translate("LatencyWording", "Grade %1: latency fell by %2 under load")
        .arg(grade, msText(-bloat));
}

QString roundTripsLine(const LatencyUnderLoadSummary &summary)
{
    const auto rpm = summary.responsivenessRpm();
    if (!rpm) return {};
    return QCoreApplication::translate("LatencyWording", "%1 round trips per minute under load")
        .arg(QLocale().toString(*rpm));
}

} // namespace norvalin
