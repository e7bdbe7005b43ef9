#include "measure/speed_phase.h"
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace norvalin {

QString speedPhaseName(SpeedPhase phase)
{
    switch (phase) {
    case SpeedPhase::ping: return QStringLiteral("ping");
    case SpeedPhase::download: return QStringLiteral("download");
    case SpeedPhase::upload: return QStringLiteral("upload");
    case SpeedPhase::done: return QStringLiteral("done");
    case SpeedPhase::error: return QStringLiteral("error");
    }
    return QString();
}

double runFraction(SpeedPhase phase, double phaseFraction)
{
    if (phase == SpeedPhase::ping) {
        return 0.1 * phaseFraction;
    }
    for (const LoadStep &step : kLoadSteps) {
        if (step.phase == phase) {
            return step.start + step.share * phaseFraction;
        }
    }
    return 1.0; // done and error
}

QString livePhaseLabel(SpeedPhase phase)
{
    switch (phase) {
    case SpeedPhase::ping: return QCoreApplication::translate("SpeedPhase", "Ping");
    case SpeedPhase::download: return QCoreApplication::translate("SpeedPhase", "Download");
    case SpeedPhase::upload:
    case SpeedPhase::done: return QCoreApplication::translate("SpeedPhase", "Upload");
    case SpeedPhase::error: return QString();
    }
    return QString();
}

bool measuresRate(SpeedPhase phase)
{
    return phase == SpeedPhase::download || phase == SpeedPhase::upload || phase == SpeedPhase::done;
}

double barFraction(double fraction)
{
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

} // namespace norvalin
