#pragma once
// The progress record of a speed test run, as both engines give it: the phase, the figures
// so far, the fraction of the run, the run's series, and in an error record the failure.
// What only one engine adds to its last record comes in as the record's base (Extras);
// Jitter is how that engine gives the jitter: a figure (0 with fewer than 2 samples) or an
// optional one (absent until it could be measured).
#include "core/speed_series.h"
#include "measure/ping_stats.h"
#include "measure/speed_phase.h"

#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

namespace norvalin {

template <typename Jitter, typename Extras>
struct SpeedProgress : Extras {
    SpeedPhase phase = SpeedPhase::ping;
    double downloadMbps = 0.0;
    double uploadMbps = 0.0;
    double pingMs = 0.0;
    Jitter jitterMs{};
    double fraction = 0.0; // of the whole test, 0 to 1, for the progress bar (see runFraction)
    std::optional<QString> error;           // only in an error record: the failure's text form
    std::exception_ptr failure;             // only in an error record: the failure, to word it by its codes
    std::optional<SpeedPhase> failedPhase;  // only in an error record
    // The run so far: each load phase's rate step by step and every latency probe (idle,
    // and under each load phase); the done record's covers the whole run.
    SpeedSeries series;

    // Takes the latency and the jitter of the idle samples so far.
    void takePing(const PingStats &ping)
    {
        pingMs = ping.pingMs();
        if constexpr (std::is_same_v<Jitter, double>) {
            jitterMs = ping.jitterMs();
        } else {
            jitterMs = ping.measuredJitterMs();
        }
    }
};

} // namespace norvalin
