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
    switch (phase) {
    case SpeedPhase::ping: return 0.1 * phaseFraction;
    case SpeedPhase::download: return 0.1 + 0.45 * phaseFraction;
    case SpeedPhase::upload: return 0.55 + 0.45 * phaseFraction;
    case SpeedPhase::done:
    case SpeedPhase::error: return 1.0;
    }
    return 1.0;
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
