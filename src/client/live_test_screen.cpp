#include "client/live_test_screen.h"

namespace norvalin {

double liveFigure(TestPhase phase, double downloadMbps, double uploadMbps)
{
    return phase == TestPhase::upload || phase == TestPhase::done ? uploadMbps : downloadMbps;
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
