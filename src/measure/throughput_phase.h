#pragma once
// One throughput phase of a speed test (download or upload): parallel workers, each with
// a connection of its own, a 100 ms tick that reports progress and watches for stalls,
// and the completion step that gives the phase's rate. It runs on the transfer thread
// (platform/measuring_thread); the run skeleton (measure/speed_run) maps its samples onto
// the engines' progress records.
#include "core/speed_series.h"
#include "measure/ping_stats.h"
#include "platform/http_client.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin {

// The state of one run that its phases and workers share. Workers hold it too, so it
// stays valid while they wind down after the runner or its listener went away.
// The run's loop (a measuring thread) and its phases' loop (another) share it; the caller
// that cancels may be on a third, so what crosses is atomic. The ping statistics are the
// run's loop's alone.
struct RunState {
    std::atomic<bool> cancelled = false;
    PingStats ping;
    std::atomic<int> activeTasks = 0; // workers of any phase, and the run's other loops, that have not ended yet
};

struct PhaseSettings {
    int streams = 4;
    std::chrono::milliseconds window{12000};
    std::chrono::milliseconds grace{1500};
    std::chrono::milliseconds stallTimeout{5000};
    // The times of the phase's rate series count from here (the run's start); from the
    // phase's own start when not given.
    std::optional<std::chrono::steady_clock::time_point> origin;
};

// One request of a phase's workers: where it goes and its extra headers.
struct PhaseRequest {
    QUrl url;
    HttpHeaderList headers;
};

// One upload's reply, once its body was drained (or gave up): the status, its headers and
// how many bytes this request's body handed to the connection.
struct UploadReply {
    int status = 0;
    HttpHeaderList headers;
    qint64 bytesHandedOver = 0;
};

// What the phase sends and how it reads the replies, and the rules of its completion
// step where engines differ. Everything else (workers, tick, stall rule, upload queue,
// abort triggers, the meter) is the phase's own.
struct PhaseTraffic {
    // Engine name for the log lines, e.g. "SpeedTestRunner".
    QString logLabel;
    // What each worker's own client is made with (trusted certificates).
    HttpClientOptions clientOptions;
    // Builds each download request, given the meter's rate so far (0 before any byte is
    // counted).
    std::function<PhaseRequest(double mbps)> download;
    // Builds each upload request; its body is the phase's own.
    std::function<PhaseRequest()> upload;
    // Sees the headers of every download reply with status 200, before its body is read.
    std::function<void(const HttpHeaderList &)> onDownloadReply;
    // Sees every upload reply, whatever its status, before a status other than 200 fails
    // the request. A throw fails that request.
    std::function<void(const UploadReply &)> onUploadReply;
    // A download phase in which no request ended without error and one failed is a
    // failure ("download failed: {last error}"), as an upload phase always is unless
    // some body kept sending to the deadline for half the phase and no reply was refused.
    bool downloadFailsWithoutSuccess = false;
    // A phase that moved no byte at all (and was neither stopped nor cancelled) fails
    // with "{direction} failed: the server answered but sent no data (...)", or with its
    // last error when there is one; otherwise it ends with a rate of 0.
    bool failsWithoutData = false;
    // A phase that goes without data until the stall limit while every request so far
    // failed says so ("{direction} failed: {last error}", the server's refusal, say)
    // instead of "stalled".
    bool refusalOverStall = false;
    // Downloads and uploads go over plain sockets of the phase's own (platform/bulk_transfer)
    // instead of the HTTP client: what arrives is discarded in the kernel, what is sent goes
    // out from a memory file. For plain-HTTP servers of this protocol only.
    bool bulk = false;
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
    // The rate step by step so far, one point per tick (every byte moved, the grace
    // period's too); the last sample's series covers every byte of the phase.
    RateSeries series;
    // Only in the last sample: whether this process was held up by its processor for most
    // of the phase (see processorLimited).
    bool processorLimited = false;
};

// The samples of one phase, ending with the one at phase fraction 1; a stall or a failed
// phase (see PhaseTraffic) ends the sequence with an Error instead. Destroying the sequence stops
// the phase: its requests are aborted and its workers end at their next step.
// expectedMbps sizes the upload queue (the download's result, for an upload phase).
QCoro::AsyncGenerator<PhaseSample> throughputPhase(PhaseSettings settings, PhaseTraffic traffic,
                                                   std::shared_ptr<RunState> run, bool isDownload,
                                                   double expectedMbps);

} // namespace norvalin
