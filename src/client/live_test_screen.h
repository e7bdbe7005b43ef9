#pragma once
// The live test's wording: which figure the page shows for the phase being measured, and
// what it says when the test failed.
#include "client/lan_progress.h"

#include <QString>
#include <optional>

namespace norvalin {

// The upload figure once the upload runs (and after it), the download figure before.
double liveFigure(TestPhase phase, double downloadMbps, double uploadMbps);
// "Failed during: {phase}", or nothing without a failed phase.
std::optional<QString> failedDuringText(const std::optional<QString> &phase);
// The phase as "Failed during:" names it, in the reader's language ("upload"); the
// machine word stays speedPhaseName's.
QString failedPhaseWord(TestPhase phase);
// The message, or "Something went wrong." without one.
QString liveErrorText(const std::optional<QString> &message);

} // namespace norvalin
