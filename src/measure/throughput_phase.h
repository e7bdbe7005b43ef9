#pragma once
// One throughput phase of a speed test (download or upload): parallel workers, each with
// a connection of its own, a 100 ms tick that reports progress and watches for stalls,
// and the completion step that gives the phase's rate. The engines map its samples onto
// their own progress records.
#include "measure/ping_stats.h"

#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin {

// The state of one run that its phases and workers share. Workers hold it too, so it
// stays valid while they wind down after the runner or its listener went away.
struct RunState {
    bool cancelled = false;
    PingStats ping;
    int activeTasks = 0; // workers of any phase that have not ended yet
};

struct PhaseSettings {
    QString baseUrl;
    int streams = 4;
    std::chrono::milliseconds window{12000};
    std::chrono::milliseconds grace{1500};
    std::chrono::milliseconds stallTimeout{5000};
};

// How many bytes of each upload stream may wait in the client, in its upload buffer and
// again unsent in its socket: about 25 ms of the expected rate (the download's figure, in
// Mbit/s) shared over the streams, kept within 64 KiB and 4 MiB. Whatever still waits at
// the deadline has to cross the link before the phase can end, so at low rates it is kept
// short; at high rates a longer queue saves wake-ups.
qint64 uploadQueueBytes(double expectedMbps, int streams);

// One progress value of a phase: the rate so far and the fraction of the phase's time.
struct PhaseSample {
    double mbps = 0.0;
    double fraction = 0.0; // of this phase, 0 to 1
};

// The samples of one phase, ending with the one at phase fraction 1; a stall or a failed
// upload phase ends the sequence with an Error instead. Destroying the sequence stops
// the phase: its requests are aborted and its workers end at their next step.
// expectedMbps sizes the upload queue (the download's result, for an upload phase).
QCoro::AsyncGenerator<PhaseSample> throughputPhase(PhaseSettings settings, std::shared_ptr<RunState> run,
                                                   bool isDownload, double expectedMbps);

} // namespace norvalin
