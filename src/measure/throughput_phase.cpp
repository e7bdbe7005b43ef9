#include "measure/throughput_phase.h"

#include "core/detached.h"
#include "measure/metered_upload_request.h"
#include "measure/processor_load.h"
#include "measure/throughput_meter.h"
#include "core/logging.h"
#include "platform/bulk_transfer.h"
#include "platform/http_client.h"
#include "platform/measuring_thread.h"
#include "platform/wait_point.h"

#include <QTimer>
#include <deque>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <random>
#include <vector>

namespace norvalin {

namespace {

using Clock = ThroughputMeter::Clock;
using namespace std::chrono_literals;

constexpr qsizetype kUploadBufferBytes = 1024 * 1024;
constexpr qsizetype kUploadChunkBytes = 64 * 1024;
// An upload's reply counts for its status and headers; a longer body is given up, not kept.
constexpr qint64 kUploadReplyBytes = 64 * 1024;
constexpr auto kRetryPause = 50ms;
constexpr auto kTickInterval = 100ms;
constexpr qint64 kSmallestUploadQueue = 64 * 1024;
constexpr qint64 kLargestUploadQueue = 4 * 1024 * 1024; // the most tcp_wmem lets a socket hold
constexpr double kUploadQueueSeconds = 0.025;

QByteArray randomBuffer()
{
    QByteArray bytes(kUploadBufferBytes, Qt::Uninitialized);
    std::mt19937 generator{std::random_device{}()};
    for (char &b : bytes) {
        b = char(generator() & 0xff);
    }
    return bytes;
}

struct PhaseState {
    PhaseSettings settings;
    PhaseTraffic traffic;
    std::shared_ptr<RunState> run;
    bool isDownload;
    double expectedMbps;

    ThroughputMeter meter;
    Clock::time_point deadline;
    Clock::time_point phaseStart;
    Clock::time_point lastProgress;
    bool stopped = false;
    int completed = 0;
    bool sawNon200 = false;
    bool longBody = false;
    std::optional<QString> lastError;   // the text of lastFailure
    std::exception_ptr lastFailure;      // the last request's failure
    qint64 movedBytes = 0; // every byte received or handed over, the grace period's too
    std::chrono::microseconds halfPhase;
    std::vector<std::shared_ptr<AbortTrigger>> inFlight; // every request now running
    QByteArray uploadBuffer;
    std::shared_ptr<const BulkUploadFile> uploadFile; // the buffer framed for bulk uploads
    qint64 uploadQueue = 0;

    // Between the workers, the tick and the phase's listener.
    int activeWorkers = 0;
    std::deque<PhaseSample> reports;
    std::optional<Error> failure;
    WaitPoint listener;
    QTimer *tick = nullptr;
    ProcessorLoadSampler processor;
    Clock::time_point origin;
    RateSeries series;
    qint64 seriesBytes = 0; // of movedBytes, those the series holds

    PhaseState(PhaseSettings s, PhaseTraffic t, std::shared_ptr<RunState> r, bool download, double dl)
        : settings(std::move(s)), traffic(std::move(t)), run(std::move(r)), isDownload(download), expectedMbps(dl),
          meter(settings.grace)
    {
        const auto now = Clock::now();
        deadline = now + settings.grace + settings.window;
        phaseStart = now;
        lastProgress = now;
        origin = settings.origin.value_or(now);
        series.start = sinceOrigin(now);
        halfPhase = std::chrono::microseconds((settings.grace + settings.window) / 2);
        if (!isDownload) {
            uploadBuffer = randomBuffer();
            uploadQueue = uploadQueueBytes(expectedMbps, settings.streams);
            if (traffic.bulk) {
                try {
                    uploadFile = BulkUploadFile::make(uploadBuffer, kUploadChunkBytes);
                } catch (const Error &e) {
                    // The HTTP client carries the uploads then.
                    qCWarning(lcMeasure).noquote() << traffic.logLabel << ": no bulk upload:" << e.toString();
                    this->traffic.bulk = false;
                }
            }
        }
    }

    ~PhaseState()
    {
        if (tick) {
            tick->stop();
            QObject::disconnect(tick, nullptr, nullptr, nullptr);
            tick->deleteLater();
        }
    }

    bool shouldStop(Clock::time_point now) const { return now >= deadline || stopped || run->cancelled; }

    // n bytes received (or handed over) at now.
    void countMoved(qint64 n, Clock::time_point now)
    {
        meter.addBytesAt(n, now);
        movedBytes += n;
        lastProgress = now;
    }

    // Ends the phase early: every request in flight is aborted, so workers end promptly.
    void stop()
    {
        stopped = true;
        const auto triggers = inFlight; // firing edits nothing here, but stay safe
        for (const auto &trigger : triggers) {
            trigger->fire();
        }
        if (tick) {
            tick->stop();
        }
        processor.stop();
    }

    void forget(const std::shared_ptr<AbortTrigger> &trigger)
    {
        std::erase(inFlight, trigger);
    }

    std::chrono::milliseconds sinceOrigin(Clock::time_point t) const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - origin);
    }

    // Brings the rate series up to now with the bytes moved since its last point.
    void extendSeries(Clock::time_point now)
    {
        if (!series.measuredFrom && meter.measureStart()) {
            series.measuredFrom = sinceOrigin(*meter.measureStart());
        }
        series.add(sinceOrigin(now), movedBytes - seriesBytes);
        seriesBytes = movedBytes;
    }

    PhaseSample sample(double mbps, double f) const { return PhaseSample{mbps, f, series}; }

    QString direction() const { return isDownload ? QStringLiteral("download") : QStringLiteral("upload"); }

    void noteFailure(std::exception_ptr failure)
    {
        lastError = describeException(failure);
        lastFailure = std::move(failure);
    }

    // "{direction} failed: {last error}", which keeps the request's failure as its cause so
    // that its codes still word it.
    Error failedByLastError() const
    {
        Error failure = Error::generic(QStringLiteral("%1 failed: %2").arg(direction(), lastError.value_or(QString())));
        failure.setCause(lastFailure);
        return failure;
    }

    // The completion step's verdict once every worker has ended: the failure, or nothing
    // when the phase ends with its rate.
    // Every request failed and the rules make that the phase's failure.
    std::optional<Error> noneCompletedFailure() const
    {
        const bool failsWhenNoneCompleted = isDownload ? traffic.downloadFailsWithoutSuccess : (sawNon200 || !longBody);
        if (completed == 0 && lastError && failsWhenNoneCompleted) {
            return failedByLastError();
        }
        return std::nullopt;
    }

    std::optional<Error> completionFailure() const
    {
        if (stopped || run->cancelled) {
            return std::nullopt;
        }
        if (auto failure = noneCompletedFailure()) {
            return failure;
        }
        if (traffic.failsWithoutData && movedBytes == 0) {
            if (lastError) {
                return failedByLastError();
            }
            return Error::generic(QStringLiteral("%1 failed: the server answered but sent no data (a captive portal or "
                                                 "proxy may be intercepting this connection)").arg(direction()));
        }
        return std::nullopt;
    }

    void onTick()
    {
        const auto now = Clock::now();
        if (run->cancelled) {
            stop();
            return;
        }
        const bool watchStall = isDownload || now < deadline;
        if (watchStall && now - lastProgress > settings.stallTimeout) {
            stop();
            const auto refused = traffic.refusalOverStall ? noneCompletedFailure() : std::nullopt;
            failure = refused ? *refused : Error::timeout(QStringLiteral("stalled"));
            listener.notify();
            return;
        }
        const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(settings.grace + settings.window).count();
        double f = 1.0;
        if (total > 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - phaseStart).count();
            f = std::clamp(double(elapsed) / double(total), 0.0, 1.0);
        }
        extendSeries(now);
        reports.push_back(sample(meter.mbpsAt(now), f));
        listener.notify();
    }

    void startTick()
    {
        tick = new QTimer();
        tick->setTimerType(Qt::PreciseTimer);
        QObject::connect(tick, &QTimer::timeout, [this] { onTick(); });
        tick->start(kTickInterval);
        processor.start();
    }
};

// Keeps the counts of running workers right on every way out of a worker.
struct WorkerScope {
    std::shared_ptr<PhaseState> st;
    explicit WorkerScope(std::shared_ptr<PhaseState> s) : st(std::move(s))
    {
        ++st->activeWorkers;
        ++st->run->activeTasks;
    }
    ~WorkerScope()
    {
        --st->activeWorkers;
        --st->run->activeTasks;
        st->listener.notify();
    }
};

// The body of one upload: 64 KiB views into the phase's buffer, produced only when the
// connection asks for more; each is counted as it is handed over, by the meter and by the
// request's own count. A bulk upload asks more() and reports what the socket took instead.
class UploadBody {
public:
    UploadBody(std::shared_ptr<PhaseState> st, std::shared_ptr<qint64> handedOver)
        : m_st(std::move(st)), m_handedOver(std::move(handedOver)), m_start(Clock::now()) {}

    std::optional<QByteArrayView> operator()()
    {
        PhaseState &st = *m_st;
        const auto now = Clock::now();
        if (!more(now)) {
            return std::nullopt;
        }
        if (m_position + kUploadChunkBytes > st.uploadBuffer.size()) {
            m_position = 0;
        }
        const QByteArrayView chunk = QByteArrayView(st.uploadBuffer).sliced(m_position, kUploadChunkBytes);
        count(kUploadChunkBytes, now);
        m_position += kUploadChunkBytes;
        return chunk;
    }

    // Whether the body goes on; at the deadline, notes a body that kept sending for half
    // the phase.
    bool more(Clock::time_point now) const
    {
        PhaseState &st = *m_st;
        if (now < st.deadline && !st.stopped && !st.run->cancelled) {
            return true;
        }
        if (!st.stopped && !st.run->cancelled && now - m_start >= st.halfPhase) {
            st.longBody = true;
        }
        return false;
    }

    void count(qint64 n, Clock::time_point now)
    {
        m_st->countMoved(n, now);
        *m_handedOver += n;
    }

private:
    std::shared_ptr<PhaseState> m_st;
    std::shared_ptr<qint64> m_handedOver;
    Clock::time_point m_start;
    qsizetype m_position = 0;
};

void logRequestFailure(const PhaseState &st)
{
    qCDebug(lcMeasure).noquote() << QStringLiteral("%1: %2 request failed: %3")
                                        .arg(st.traffic.logLabel, st.direction(), st.lastError.value_or(QString()));
}

Error refusedDownload(int status)
{
    return Error::refusedWithStatus(QStringLiteral("download returned HTTP %1").arg(status), status);
}

Error refusedUpload(int status)
{
    return Error::refusedWithStatus(QStringLiteral("upload returned HTTP %1").arg(status), status);
}

QCoro::Task<void> httpDownload(std::shared_ptr<PhaseState> st, HttpClient *client, std::shared_ptr<AbortTrigger> trigger)
{
    const auto limit = st->settings.stallTimeout;
    PhaseRequest built = st->traffic.download(st->meter.mbps());
    HttpRequest request;
    request.url = std::move(built.url);
    request.headers = std::move(built.headers);
    request.keepBody = false;
    request.abortTrigger = std::move(trigger);
    HttpResponseStream stream = co_await client->send(std::move(request), limit);
    if (stream.status() != 200) {
        co_await stream.readAll(limit);
        throw refusedDownload(stream.status());
    }
    if (st->traffic.onDownloadReply) {
        st->traffic.onDownloadReply(stream.headers());
    }
    while (auto piece = co_await stream.read(limit)) {
        const auto now = Clock::now();
        st->countMoved(piece->size, now);
        if (st->shouldStop(now)) {
            stream.abandon();
            break;
        }
    }
}

QCoro::Task<void> bulkDownload(std::shared_ptr<PhaseState> st, BulkConnection *connection,
                               std::shared_ptr<AbortTrigger> trigger)
{
    const auto limit = st->settings.stallTimeout;
    PhaseRequest built = st->traffic.download(st->meter.mbps());
    const BulkReplyHead head = co_await connection->get(std::move(built.url), std::move(built.headers), limit,
                                                        std::move(trigger));
    if (head.status != 200) {
        co_await connection->readBody(kUploadReplyBytes, limit);
        throw refusedDownload(head.status);
    }
    if (st->traffic.onDownloadReply) {
        st->traffic.onDownloadReply(head.headers);
    }
    // Counted as the kernel drops it; at the deadline the rest is given up. A named callable:
    // one converted inside the co_await expression would be destroyed twice (GCC 12).
    std::function<bool(qint64)> onPiece = [st](qint64 n) {
        const auto now = Clock::now();
        st->countMoved(n, now);
        return !st->shouldStop(now);
    };
    co_await connection->discardBody(std::move(onPiece), limit);
}

// An upload's reply once its body was drained (or gave up): heard by the engine, then a
// status other than 200 fails the request.
void judgeUploadReply(PhaseState &st, int status, const HttpHeaderList &headers, qint64 handedOver)
{
    if (st.traffic.onUploadReply) {
        st.traffic.onUploadReply(UploadReply{status, headers, handedOver});
    }
    if (status != 200) {
        throw refusedUpload(status);
    }
}

QCoro::Task<void> httpUpload(std::shared_ptr<PhaseState> st, HttpClient *client, std::shared_ptr<AbortTrigger> trigger)
{
    PhaseRequest built = st->traffic.upload();
    auto handedOver = std::make_shared<qint64>(0);
    MeteredUploadRequest request(std::move(built.url), UploadBody(st, handedOver), std::move(trigger));
    HttpRequest finalized = request.finalize();
    finalized.headers = std::move(built.headers);
    finalized.sendQueueBytes = st->uploadQueue;
    finalized.maxBodyBytes = kUploadReplyBytes;
    HttpResponseStream stream = co_await client->send(std::move(finalized), std::nullopt);
    const int status = stream.status();
    if (status != 200) {
        st->sawNon200 = true;
    }
    try {
        co_await stream.readAll(st->settings.stallTimeout);
    } catch (const Error &) {
        // The reply's body is not needed: give up on it at its first failure.
    }
    judgeUploadReply(*st, status, stream.headers(), *handedOver);
}

QCoro::Task<void> bulkUpload(std::shared_ptr<PhaseState> st, BulkConnection *connection,
                             std::shared_ptr<AbortTrigger> trigger)
{
    PhaseRequest built = st->traffic.upload();
    auto handedOver = std::make_shared<qint64>(0);
    auto body = std::make_shared<UploadBody>(st, handedOver);
    BulkBodyPace pace{[body] { return body->more(Clock::now()); }, [body](qint64 n) { body->count(n, Clock::now()); }};
    const BulkReplyHead head = co_await connection->post(std::move(built.url), std::move(built.headers), st->uploadFile,
                                                         std::move(pace), st->uploadQueue, std::move(trigger));
    if (head.status != 200) {
        st->sawNon200 = true;
    }
    try {
        co_await connection->readBody(kUploadReplyBytes, st->settings.stallTimeout);
    } catch (const Error &) {
        connection->close(); // the reply's body is not needed, nor this connection
    }
    judgeUploadReply(*st, head.status, head.headers, *handedOver);
}

// One request of a worker, given its abort trigger: sends it, reads its reply, and throws
// when it failed.
QCoro::Task<void> oneRequest(const std::shared_ptr<PhaseState> &st, HttpClient *client, BulkConnection *connection,
                             std::shared_ptr<AbortTrigger> trigger)
{
    if (connection) {
        if (st->isDownload) {
            return bulkDownload(st, connection, std::move(trigger));
        }
        return bulkUpload(st, connection, std::move(trigger));
    }
    if (st->isDownload) {
        return httpDownload(st, client, std::move(trigger));
    }
    return httpUpload(st, client, std::move(trigger));
}

// A worker's requests over its client or its bulk connection, one after another until the
// phase stops. A request that fails is the phase's last error and is followed by a short
// pause. An upload still running a stall limit after the deadline is aborted (its wait for
// the reply has no limit of its own).
QCoro::Task<void> requestLoop(std::shared_ptr<PhaseState> st, HttpClient *client, BulkConnection *connection)
{
    while (!st->shouldStop(Clock::now())) {
        auto trigger = std::make_shared<AbortTrigger>();
        st->inFlight.push_back(trigger);
        QTimer safety;
        if (!st->isDownload) {
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, [trigger] { trigger->fire(); });
            const auto untilDeadline = std::chrono::duration_cast<std::chrono::milliseconds>(st->deadline - Clock::now());
            safety.start(std::max(untilDeadline, 0ms) + st->settings.stallTimeout);
        }
        bool failed = false;
        try {
            co_await oneRequest(st, client, connection, trigger);
        } catch (...) {
            st->noteFailure(std::current_exception());
            failed = true;
        }
        safety.stop();
        st->forget(trigger);
        if (!failed) {
            ++st->completed;
        } else if (!st->shouldStop(Clock::now())) {
            logRequestFailure(*st);
            co_await QCoro::sleepFor(kRetryPause);
        }
    }
}

// A worker: its own connection (a client of its own, or a bulk connection) and its loop of
// requests, closed whichever way the loop ends.
QCoro::Task<void> worker(std::shared_ptr<PhaseState> st)
{
    WorkerScope scope(st);
    if (st->traffic.bulk) {
        BulkConnection connection;
        co_await requestLoop(st, nullptr, &connection);
        connection.close();
    } else {
        HttpClient client(st->traffic.clientOptions);
        co_await requestLoop(st, &client, nullptr);
        client.close();
    }
}

// Stops the phase whichever way its sequence ends (also when it is destroyed mid-way).
struct StopOnExit {
    std::shared_ptr<PhaseState> st;
    ~StopOnExit() { st->stop(); }
};

} // namespace

qint64 uploadQueueBytes(double expectedMbps, int streams)
{
    const double bytesPerSecond = std::max(expectedMbps, 0.0) * 1e6 / 8.0;
    const double share = bytesPerSecond * kUploadQueueSeconds / double(std::max(streams, 1));
    return std::clamp(qint64(std::min(share, double(kLargestUploadQueue))), kSmallestUploadQueue, kLargestUploadQueue);
}

namespace {

// The phase on the loop it runs on (the transfer thread's).
QCoro::AsyncGenerator<PhaseSample> phaseHere(PhaseSettings settings, PhaseTraffic traffic, std::shared_ptr<RunState> run,
                                             bool isDownload, double expectedMbps)
{
    auto st = std::make_shared<PhaseState>(std::move(settings), std::move(traffic), std::move(run), isDownload,
                                           expectedMbps);
    st->processor.measureThisThread(onMeasuringThread());
    StopOnExit guard{st};
    for (int i = 0; i < st->settings.streams; ++i) {
        // Each worker runs on by itself; it ends on its own and keeps the state alive.
        startDetached(worker(st), QStringLiteral("ThroughputPhase: transfer worker"));
    }
    st->phaseStart = Clock::now();
    if (!st->settings.origin) {
        st->origin = st->phaseStart;
    }
    st->series.start = st->sinceOrigin(st->phaseStart);
    st->startTick();

    for (;;) {
        co_await st->listener.until([&st] { return !st->reports.empty() || st->failure || st->activeWorkers == 0; });
        while (!st->reports.empty()) {
            PhaseSample report = st->reports.front();
            st->reports.pop_front();
            co_yield report;
        }
        if (st->failure) {
            throw *st->failure;
        }
        if (st->activeWorkers == 0) {
            break;
        }
    }

    // Completion: every worker has ended.
    if (st->tick) {
        st->tick->stop();
    }
    if (const auto failure = st->completionFailure()) {
        throw *failure;
    }
    st->processor.stop();
    if (st->movedBytes > st->seriesBytes) {
        st->extendSeries(Clock::now());
    }
    PhaseSample last = st->sample(st->meter.mbps(), 1.0);
    last.processorLimited = st->processor.limited();
    co_yield last;
}

} // namespace

QCoro::AsyncGenerator<PhaseSample> throughputPhase(PhaseSettings settings, PhaseTraffic traffic,
                                                   std::shared_ptr<RunState> run, bool isDownload,
                                                   double expectedMbps)
{
    // The bytes, the meter and its clock run on the transfer thread; what the caller's loop
    // does (a frame, a probe, a write to the history) delays none of them.
    return relayed<PhaseSample>(
        MeasuringRole::transfer,
        [settings = std::move(settings), traffic = std::move(traffic), run, isDownload, expectedMbps]() mutable {
            return phaseHere(std::move(settings), std::move(traffic), std::move(run), isDownload, expectedMbps);
        });
}

} // namespace norvalin
