#include "core/formatting.h"

#include <cmath>

namespace norvalin {

namespace {

const QString kDash = QStringLiteral("\u2014");

bool showable(std::optional<double> value)
{
    return value && std::isfinite(*value);
}

} // namespace

QString formatMs(std::optional<double> value)
{
    if (!showable(value)) return kDash;
    const double magnitude = std::fabs(*value);
    const int decimals = magnitude < 1 ? 2 : magnitude < 10 ? 1 : 0;
    return QString::number(*value, 'f', decimals) + QStringLiteral(" ms");
}

QString formatMbps(std::optional<double> value)
{
    if (!showable(value)) return kDash;
    return QString::number(*value, 'f', 1) + QStringLiteral(" Mbps");
}

} // namespace norvalin
