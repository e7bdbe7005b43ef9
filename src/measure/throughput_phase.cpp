#include "measure/throughput_phase.h"

#include "core/detached.h"
#include "measure/metered_upload_request.h"
#include "measure/processor_load.h"
#include "measure/throughput_meter.h"
#include "core/logging.h"
#include "platform/http_client.h"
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
// request's own count.
class UploadBody {
public:
    UploadBody(std::shared_ptr<PhaseState> st, std::shared_ptr<qint64> handedOver)
        : m_st(std::move(st)), m_handedOver(std::move(handedOver)), m_start(Clock::now()) {}

    std::optional<QByteArrayView> operator()()
    {
        PhaseState &st = *m_st;
        const auto now = Clock::now();
        if (now < st.deadline && !st.stopped && !st.run->cancelled) {
            if (m_position + kUploadChunkBytes > st.uploadBuffer.size()) {
                m_position = 0;
            }
            const QByteArrayView chunk = QByteArrayView(st.uploadBuffer).sliced(m_position, kUploadChunkBytes);
            st.meter.addBytesAt(kUploadChunkBytes, now);
            st.movedBytes += kUploadChunkBytes;
            *m_handedOver += kUploadChunkBytes;
            st.lastProgress = now;
            m_position += kUploadChunkBytes;
            return chunk;
        }
        if (!st.stopped && !st.run->cancelled && now - m_start >= st.halfPhase) {
            st.longBody = true;
        }
        return std::nullopt;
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

QCoro::Task<void> downloadWorker(std::shared_ptr<PhaseState> st)
{
    WorkerScope scope(st);
    HttpClient client(st->traffic.clientOptions);
    const auto limit = st->settings.stallTimeout;
    while (!st->shouldStop(Clock::now())) {
        auto trigger = std::make_shared<AbortTrigger>();
        st->inFlight.push_back(trigger);
        bool failed = false;
        try {
            PhaseRequest built = st->traffic.download(st->meter.mbps());
            HttpRequest request;
            request.url = std::move(built.url);
            request.headers = std::move(built.headers);
            request.keepBody = false;
            request.abortTrigger = trigger;
            HttpResponseStream stream = co_await client.send(std::move(request), limit);
            if (stream.status() != 200) {
                co_await stream.readAll(limit);
                throw Error::refusedWithStatus(QStringLiteral("download returned HTTP %1").arg(stream.status()),
                                               stream.status());
            }
            if (st->traffic.onDownloadReply) {
                st->traffic.onDownloadReply(stream.headers());
            }
            while (auto piece = co_await stream.read(limit)) {
                const auto now = Clock::now();
                st->meter.addBytesAt(piece->size, now);
                st->movedBytes += piece->size;
                st->lastProgress = now;
                if (st->shouldStop(now)) {
                    stream.abandon();
                    break;
                }
            }
            ++st->completed;
        } catch (...) {
            st->noteFailure(std::current_exception());
            failed = true;
        }
        st->forget(trigger);
        if (failed && !st->shouldStop(Clock::now())) {
            logRequestFailure(*st);
            co_await QCoro::sleepFor(kRetryPause);
        }
    }
    client.close();
}

QCoro::Task<void> uploadWorker(std::shared_ptr<PhaseState> st)
{
    WorkerScope scope(st);
    HttpClient client(st->traffic.clientOptions);
    const auto limit = st->settings.stallTimeout;
    while (!st->shouldStop(Clock::now())) {
        auto trigger = std::make_shared<AbortTrigger>();
        st->inFlight.push_back(trigger);
        // Bounds the wait for the reply, which has no limit of its own.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [trigger] { trigger->fire(); });
        const auto untilDeadline = std::chrono::duration_cast<std::chrono::milliseconds>(st->deadline - Clock::now());
        safety.start(std::max(untilDeadline, 0ms) + limit);
        bool failed = false;
        try {
            PhaseRequest built = st->traffic.upload();
            auto handedOver = std::make_shared<qint64>(0);
            MeteredUploadRequest request(std::move(built.url), UploadBody(st, handedOver), trigger);
            HttpRequest finalized = request.finalize();
            finalized.headers = std::move(built.headers);
            finalized.sendQueueBytes = st->uploadQueue;
            finalized.maxBodyBytes = kUploadReplyBytes;
            HttpResponseStream stream = co_await client.send(std::move(finalized), std::nullopt);
            const int status = stream.status();
            if (status != 200) {
                st->sawNon200 = true;
            }
            try {
                co_await stream.readAll(limit);
            } catch (const Error &) {
                // The reply's body is not needed: give up on it at its first failure.
            }
            if (st->traffic.onUploadReply) {
                st->traffic.onUploadReply(UploadReply{status, stream.headers(), *handedOver});
            }
            if (status != 200) {
                throw Error::refusedWithStatus(QStringLiteral("upload returned HTTP %1").arg(status), status);
            }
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
    client.close();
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

QCoro::AsyncGenerator<PhaseSample> throughputPhase(PhaseSettings settings, PhaseTraffic traffic,
                                                   std::shared_ptr<RunState> run, bool isDownload,
                                                   double expectedMbps)
{
    auto st = std::make_shared<PhaseState>(std::move(settings), std::move(traffic), std::move(run), isDownload,
                                           expectedMbps);
    StopOnExit guard{st};
    for (int i = 0; i < st->settings.streams; ++i) {
        // Each worker runs on by itself; it ends on its own and keeps the state alive.
        QCoro::Task<void> worker = isDownload ? downloadWorker(st) : uploadWorker(st);
        startDetached(std::move(worker), QStringLiteral("ThroughputPhase: transfer worker"));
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

} // namespace norvalin
