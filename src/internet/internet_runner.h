#pragma once
// The internet speed test engine: idle latency, then download and then upload throughput
// against the speed-test service, with a latency sampler running through all three. Its
// progress is a sequence of records that ends with a `done` record, an `error` record, or
// (after cancel) neither.
#include "internet/internet_progress.h"
#include "internet/internet_service.h"
#include "measure/throughput_phase.h"

#include <chrono>
#include <memory>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin {

class InternetTestConsent;

struct InternetRunnerSettings {
    InternetService service;
    int streams = 4;
    std::chrono::milliseconds downloadWindow{10000};
    std::chrono::milliseconds uploadWindow{10000};
    std::chrono::milliseconds grace{1500};
    int pingCount = 10;
    std::chrono::milliseconds pingPhaseLimit{8000};
    std::chrono::milliseconds sampleInterval{300};
    std::chrono::milliseconds stallTimeout{8000};
};

// What the service's replies told about the uploads and the connections, shared by the
// phases' reply handlers and the run.
struct InternetReplyFigures {
    std::optional<CfL4Info> cfL4Download;
    std::optional<CfL4Info> cfL4Upload;
    qint64 ownUploadBytes = 0;
    qint64 reportedUploadBytes = 0;
    bool accountingSeen = false;
    // Own bytes / reported bytes, once both sums are at least 1.
    std::optional<double> accountingRatio() const;
};

// The service's requests for the throughput phases: downloads sized to the rate, uploads
// streamed, with the reply figures collected into figures. Phases without a completed
// request, or without a byte, fail.
PhaseTraffic internetTraffic(const InternetService &service, std::shared_ptr<InternetReplyFigures> figures);

class InternetSpeedTestRunner {
public:
    // A runner needs the token of the user's agreement.
    InternetSpeedTestRunner(const InternetTestConsent &consent, InternetRunnerSettings settings);

    // Starts the test once the sequence is first listened to. One run per object. The
    // sequence may outlive the runner; destroying it stops the run and releases its
    // connections.
    QCoro::AsyncGenerator<InternetTestProgress> run();

    void cancel() { m_state->cancelled = true; }
    bool isCancelled() const { return m_state->cancelled; }
    // True while workers of an ended or stopped phase are still closing their requests.
    bool hasActiveWork() const { return m_state->activeTasks > 0; }
    // The run's shared state, which its lingering work keeps alive after the runner.
    std::weak_ptr<const RunState> activity() const { return m_state; }
    const InternetRunnerSettings &settings() const { return m_settings; }

private:
    InternetRunnerSettings m_settings;
    std::shared_ptr<RunState> m_state;
};

} // namespace norvalin
