#pragma once
// The phases of a speed test run, as the LAN and internet engines report them with each
// progress record, where each phase lies on the run's progress bar, and the word the live
// pages show for it.
#include <QString>

namespace norvalin {

enum class SpeedPhase { ping, download, upload, done, error };

// The phase's name as shown in the commands' lines and JSON: "ping", "download", "upload",
// "done", "error".
QString speedPhaseName(SpeedPhase phase);

// Where a point of a phase (phaseFraction, 0 to 1) lies in the whole run: idle latency
// takes the first tenth, download and upload 45 % each. A done run is at 1; an error
// record keeps the fraction of the record before it, so it has no place of its own here
// (it gives 1 too).
double runFraction(SpeedPhase phase, double phaseFraction);

// The live pages' word for the phase being measured: "Ping", "Download" or "Upload"; a done
// run keeps "Upload", an error record has none (the pages show the error instead).
QString livePhaseLabel(SpeedPhase phase);

// Whether the phase has a rate to show: download, upload and the finished test.
bool measuresRate(SpeedPhase phase);

// The fraction as a progress bar draws it: limited to 0..1, 0 when not a number.
double barFraction(double fraction);

} // namespace norvalin
