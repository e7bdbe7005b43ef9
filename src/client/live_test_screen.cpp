#include "client/live_test_screen.h"

#include <QCoreApplication>

namespace norvalin {

double liveFigure(TestPhase phase, double downloadMbps, double uploadMbps)
{
    return phase == TestPhase::upload || phase == TestPhase::done ? uploadMbps : downloadMbps;
}

std::optional<QString> failedDuringText(const std::optional<QString> &phase)
{
    if (!phase || phase->isEmpty()) return std::nullopt;
    //: %1 is the part of the test that failed: "ping", "download" or "upload".
    return QCoreApplication::translate("ClientScreenState", "Failed during: %1").arg(*phase);
}

QString liveErrorText(const std::optional<QString> &message)
{
    if (message && !message->isEmpty()) return *message;
    return QCoreApplication::translate("ClientScreenState", "Something went wrong.");
}

QString failedPhaseWord(TestPhase phase)
{
    switch (phase) {
    //: The part of the test that failed, after "Failed during:".
    case TestPhase::ping: return QCoreApplication::translate("ClientScreenState", "ping");
    //: The part of the test that failed, after "Failed during:".
    case TestPhase::download: return QCoreApplication::translate("ClientScreenState", "download");
    //: The part of the test that failed, after "Failed during:".
    case TestPhase::upload: return QCoreApplication::translate("ClientScreenState", "upload");
    case TestPhase::done:
    case TestPhase::error: break;
    }
    return speedPhaseName(phase);
}

} // namespace norvalin
