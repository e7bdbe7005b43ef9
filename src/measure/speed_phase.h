#pragma once
// The phases of a speed test run, as the LAN and internet engines report them with each
// progress record, where each phase lies on the run's progress bar, the word the live
// pages show for it, and the load phases a run goes through after idle latency.
#include "core/latency_under_load.h"
#include "core/speed_series.h"

#include <QString>
#include <array>

namespace norvalin {

enum class SpeedPhase { ping, download, upload, done, error };

// The rates a run has measured so far, one for each direction.
struct SpeedRates {
    double download = 0.0;
    double upload = 0.0;
};

// One load phase of a run: its name in the records, the latency sampler's phase while it
// runs, the direction its traffic moves, where it lies on the progress bar (from start, over
// share), and where its rate and its rate series go.
struct LoadStep {
    SpeedPhase phase;
    LoadPhase probes;
    bool isDownload;
    double start;
    double share;
    double SpeedRates::*rate;
    RateSeries SpeedSeries::*series;
};

// The load phases of every run, in their order (measure/speed_run drives them): download,
// then upload, each 45 % of the progress bar after the idle latency's first tenth.
inline constexpr std::array<LoadStep, 2> kLoadSteps{{
    {SpeedPhase::download, LoadPhase::download, true, 0.1, 0.45, &SpeedRates::download, &SpeedSeries::download},
    {SpeedPhase::upload, LoadPhase::upload, false, 0.55, 0.45, &SpeedRates::upload, &SpeedSeries::upload},
}};

// The phase's name as shown in the commands' lines and JSON: "ping", "download", "upload",
// "done", "error".
QString speedPhaseName(SpeedPhase phase);

// Where a point of a phase (phaseFraction, 0 to 1) lies in the whole run: idle latency
// takes the first tenth, each load phase its part of kLoadSteps. A done run is at 1; an error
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
