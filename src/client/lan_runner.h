#pragma once
// The LAN speed test engine: idle latency and jitter, then download and then upload
// throughput against one server of the measurement protocol, as a sequence of progress
// reports that ends with a `done` report, an `error` report, or (after cancel) neither.
#include "client/lan_progress.h"
#include "measure/throughput_phase.h"

#include <QString>
#include <chrono>
#include <memory>
#include <vector>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin {

// The measurement protocol's requests for the throughput phases of a server at baseUrl:
// 4 MiB downloads from api/garbage, uploads to api/empty. A download that never got a
// whole request through fails only by the stall rule, and a phase without data ends
// with a rate of 0. Both go by the bulk transfers unless NORVALIN_BULK is "0". With peerLoads, every reply of the phase adds the load the server
// reported on it (0 when it reported none).
PhaseTraffic lanTraffic(const QString &baseUrl, std::shared_ptr<std::vector<double>> peerLoads = {});

// The idle probes' connection keeps probing api/empty through both load phases unless
// NORVALIN_LOADED_PROBES is "0" when the runner is made (for benches; the summary then has
// no loaded figures).
class SpeedTestRunner {
public:
    // baseUrl: "http://{host}:{port}" without a trailing slash.
    explicit SpeedTestRunner(QString baseUrl, int streams = 4,
                             std::chrono::milliseconds window = std::chrono::seconds(12),
                             std::chrono::milliseconds grace = std::chrono::milliseconds(1500),
                             int pingCount = 10,
                             std::chrono::milliseconds stallTimeout = std::chrono::seconds(5));

    // Starts the test once the sequence is first listened to. One run per object. The
    // sequence may outlive the runner; destroying it stops the phase in progress.
    QCoro::AsyncGenerator<TestProgress> run();

    // Asks the run to wind down; returns at once. A cancel before the run starts is
    // forgotten, one after its end has no effect.
    void cancel() { m_state->cancelled = true; }
    bool isCancelled() const { return m_state->cancelled; }

    // True while workers of an ended or stopped phase are still closing their requests.
    bool hasActiveWork() const { return m_state->activeTasks > 0; }

    const QString &baseUrl() const { return m_baseUrl; }

private:
    QString m_baseUrl;
    PhaseSettings m_settings;
    int m_pingCount;
    bool m_loadedProbes = true;
    std::shared_ptr<RunState> m_state;
};

} // namespace norvalin
