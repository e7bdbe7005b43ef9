#pragma once
// The live test's wording: which phase the progress stands in and which figure it shows.
#include <QString>
#include <optional>

namespace norvalin {

// The progress limited to 0..1 (0 when not a number).
double liveProgress(double progress);
// "Ping" below 0.1, "Download" below 0.55, then "Upload".
QString livePhaseLabel(double progress);
// The upload figure from 0.55 on, the download figure before.
double liveFigure(double progress, double downloadMbps, double uploadMbps);
// "Failed during: {phase}", or nothing without a failed phase.
std::optional<QString> failedDuringText(const std::optional<QString> &phase);
// The message, or "Something went wrong." without one.
QString liveErrorText(const std::optional<QString> &message);

} // namespace norvalin
