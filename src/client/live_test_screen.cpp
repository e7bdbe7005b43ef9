#include "client/live_test_screen.h"

#include <algorithm>
#include <cmath>

namespace norvalin {

double liveProgress(double progress)
{
    return std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

QString livePhaseLabel(double progress)
{
    const double f = liveProgress(progress);
    if (f < 0.1) return QStringLiteral("Ping");
    if (f < 0.55) return QStringLiteral("Download");
    return QStringLiteral("Upload");
}

double liveFigure(double progress, double downloadMbps, double uploadMbps)
{
    return liveProgress(progress) >= 0.55 ? uploadMbps : downloadMbps;
}

std::optional<QString> failedDuringText(const std::optional<QString> &phase)
{
    if (!phase || phase->isEmpty()) return std::nullopt;
    return QStringLiteral("Failed during: ") + *phase;
}

QString liveErrorText(const std::optional<QString> &message)
{
    if (message && !message->isEmpty()) return *message;
    return QStringLiteral("Something went wrong.");
}

} // namespace norvalin
