#include "client/lan_runner.h"

#include "core/errors.h"
#include "core/latency_under_load.h"
#include "measure/client_closer.h"
#include "protocol/measurement.h"
#include "platform/http_client.h"
#include "platform/measuring_thread.h"

#include <QUrl>
#include <qcoro/qcorotimer.h>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;

TestProgress pingReport(const PingStats &ping, double fraction)
{
    TestProgress p;
    p.phase = TestPhase::ping;
    p.pingMs = ping.pingMs();
    p.jitterMs = ping.jitterMs();
    p.fraction = fraction;
    return p;
}

// One latency probe under load: a GET of api/empty on the probe's own connection, timed to
// the last byte of its reply; a failure or a refusal is no sample.
QCoro::Task<std::optional<std::chrono::microseconds>> probeEmpty(std::shared_ptr<HttpClient> client, QUrl url,
                                                                 std::chrono::milliseconds limit)
{
    std::optional<std::chrono::microseconds> took;
    try {
        const auto started = Clock::now();
        const HttpResponse reply = co_await client->get(url, limit);
        if (reply.status == 200) {
            took = std::chrono::duration_cast<std::chrono::microseconds>(reply.completedAt - started);
        }
    } catch (...) {
        took.reset();
    }
    co_return took;
}

// Ends the probes' loops before the run's last report: the connection closes (a probe in
// flight fails) and a loop that sleeps ends at its next check, within a pause. A command
// that exits after the report leaves nothing running.
QCoro::Task<void> settleProbes(std::shared_ptr<RunState> state, std::shared_ptr<HttpClient> client)
{
    using namespace std::chrono_literals;
    client->close();
    const auto until = Clock::now() + LatencySampler::kPause + 200ms;
    while (state->activeTasks > 0 && Clock::now() < until) {
        co_await QCoro::sleepFor(20ms);
    }
}

TestProgress throughputReport(TestPhase phase, const RunState &state, double download, double upload, double fraction)
{
    TestProgress p;
    p.phase = phase;
    p.pingMs = state.ping.pingMs();
    p.jitterMs = state.ping.jitterMs();
    p.downloadMbps = download;
    p.uploadMbps = upload;
    p.fraction = fraction;
    return p;
}

QCoro::AsyncGenerator<TestProgress> runTest(QString baseUrl, PhaseSettings settings, int pingCount,
                                            bool loadedProbes, std::shared_ptr<RunState> state)
{
    // Each phase's replies report the server's load into a list of their own.
    const auto downloadPeerLoads = std::make_shared<std::vector<double>>();
    const auto uploadPeerLoads = std::make_shared<std::vector<double>>();
    const PhaseTraffic downloadTraffic = lanTraffic(baseUrl, downloadPeerLoads);
    const PhaseTraffic uploadTraffic = lanTraffic(baseUrl, uploadPeerLoads);
    ProcessorLimits limits;
    state->cancelled = false;
    state->ping = PingStats{};
    TestProgress last;          // the last report passed on
    TestPhase current = TestPhase::ping;
    std::exception_ptr failure;
    double downloadResult = 0.0;
    double uploadResult = 0.0;
    // The idle probes' connection stays open for the probes under load, which the server
    // answers whatever else it is doing.
    const QUrl emptyUrl(baseUrl + QStringLiteral("/api/empty"));
    const auto probeClient = std::make_shared<HttpClient>();
    ClientCloser closer{probeClient};
    LatencySampler sampler(
        [probeClient, emptyUrl, limit = settings.stallTimeout] { return probeEmpty(probeClient, emptyUrl, limit); },
        LatencySampler::kPause, std::shared_ptr<std::atomic<int>>(state, &state->activeTasks));
    settings.origin = sampler.origin();
    SpeedSeries series;

    try {
        // Latency: one warm-up probe opens the connection the recorded probes reuse.
        {
            HttpClient &client = *probeClient;
            const QUrl &url = emptyUrl;
            for (int i = 0; i <= pingCount && !state->cancelled; ++i) {
                const auto started = Clock::now();
                const HttpResponse reply = co_await client.get(url, settings.stallTimeout);
                const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(reply.completedAt - started);
                if (reply.status != 200) {
                    throw Error::refusedWithStatus(QStringLiteral("ping returned HTTP %1").arg(reply.status),
                                                   reply.status);
                }
                if (i == 0) {
                    continue;
                }
                state->ping.samples.push_back(double(micros.count()) / 1000.0);
                sampler.record(micros, LoadPhase::idle);
                last = pingReport(state->ping, runFraction(TestPhase::ping, double(i) / pingCount));
                series.latency = sampler.samples();
                last.series = series;
                co_yield last;
            }
        }
        if (state->cancelled) {
            co_return;
        }

        current = TestPhase::download;
        if (loadedProbes) {
            sampler.startPhase(LoadPhase::download);
        }
        {
            auto phase = throughputPhase(settings, downloadTraffic, state, true, 0.0);
            for (auto it = co_await phase.begin(); it != phase.end(); co_await ++it) {
                const PhaseSample sample = *it;
                limits.thisDevice = limits.thisDevice || sample.processorLimited;
                last = throughputReport(TestPhase::download, *state, sample.mbps, 0.0,
                                        runFraction(TestPhase::download, sample.fraction));
                downloadResult = sample.mbps;
                series.download = sample.series;
                series.latency = sampler.samples();
                last.series = series;
                co_yield last;
            }
        }
        sampler.stopPhase();
        if (state->cancelled) {
            co_return;
        }

        current = TestPhase::upload;
        if (loadedProbes) {
            sampler.startPhase(LoadPhase::upload);
        }
        {
            auto phase = throughputPhase(settings, uploadTraffic, state, false, downloadResult);
            for (auto it = co_await phase.begin(); it != phase.end(); co_await ++it) {
                const PhaseSample sample = *it;
                limits.thisDevice = limits.thisDevice || sample.processorLimited;
                last = throughputReport(TestPhase::upload, *state, downloadResult, sample.mbps,
                                        runFraction(TestPhase::upload, sample.fraction));
                uploadResult = sample.mbps;
                series.upload = sample.series;
                series.latency = sampler.samples();
                last.series = series;
                co_yield last;
            }
        }
        sampler.stopPhase();
    } catch (...) {
        failure = std::current_exception();
    }
    sampler.dispose();
    series.latency = sampler.samples();
    co_await settleProbes(state, probeClient);

    if (failure) {
        TestProgress error = last;
        error.phase = TestPhase::error;
        error.pingMs = state->ping.pingMs();
        error.jitterMs = state->ping.jitterMs();
        error.error = describeException(failure);
        error.failure = failure;
        error.failedPhase = current;
        co_yield error;
        co_return;
    }
    if (state->cancelled) {
        co_return;
    }
    TestProgress done;
    done.phase = TestPhase::done;
    done.downloadMbps = downloadResult;
    done.uploadMbps = uploadResult;
    done.pingMs = state->ping.pingMs();
    done.jitterMs = state->ping.jitterMs();
    done.fraction = runFraction(TestPhase::done, 1.0);
    limits.peer = processorLimited(*downloadPeerLoads, 1) || processorLimited(*uploadPeerLoads, 1);
    done.processorLimits = limits;
    done.series = series;
    done.latencyUnderLoad = sampler.summary();
    co_yield done;
}

} // namespace

PhaseTraffic lanTraffic(const QString &baseUrl, std::shared_ptr<std::vector<double>> peerLoads)
{
    PhaseTraffic traffic;
    traffic.logLabel = QStringLiteral("SpeedTestRunner");
    // Every download asks for the same 4 MiB, whatever the rate.
    const QUrl garbage(baseUrl + QStringLiteral("/api/garbage?ckSize=4"));
    traffic.download = [garbage](double) { return PhaseRequest{garbage, {}}; };
    const QUrl empty(baseUrl + QStringLiteral("/api/empty"));
    traffic.upload = [empty] { return PhaseRequest{empty, {}}; };
    // The servers of this protocol speak plain HTTP and declare their lengths, so the bulk
    // transfers carry both directions; NORVALIN_BULK=0 leaves them to the HTTP client.
    traffic.bulk = garbage.scheme() == QStringLiteral("http") && qEnvironmentVariable("NORVALIN_BULK") != QStringLiteral("0");
    if (peerLoads) {
        auto note = [peerLoads](const HttpHeaderList &headers) {
            peerLoads->push_back(parseServerCpuHeader(findHeader(headers, kServerCpuHeader)).value_or(0.0));
        };
        traffic.onDownloadReply = note;
        traffic.onUploadReply = [note](const UploadReply &reply) { note(reply.headers); };
    }
    return traffic;
}

SpeedTestRunner::SpeedTestRunner(QString baseUrl, int streams, std::chrono::milliseconds window,
                                 std::chrono::milliseconds grace, int pingCount,
                                 std::chrono::milliseconds stallTimeout)
    : m_baseUrl(std::move(baseUrl)), m_pingCount(pingCount), m_state(std::make_shared<RunState>())
{
    m_settings.streams = streams;
    m_settings.window = window;
    m_settings.grace = grace;
    m_settings.stallTimeout = stallTimeout;
    // NORVALIN_LOADED_PROBES=0 runs the load phases without latency probes, so a bench can
    // weigh what the probes cost the measured rate.
    m_loadedProbes = qEnvironmentVariable("NORVALIN_LOADED_PROBES") != QStringLiteral("0");
}

QCoro::AsyncGenerator<TestProgress> SpeedTestRunner::run()
{
    // The run (its probes and the order of its phases) goes on the probe thread, its phases'
    // bytes on the transfer thread; the caller's loop only hears the records. A sequence
    // given up before its end cancels the run, which then ends at its next step.
    return relayed<TestProgress>(
        MeasuringRole::probe,
        [baseUrl = m_baseUrl, settings = m_settings, pingCount = m_pingCount, loadedProbes = m_loadedProbes,
         state = m_state] { return runTest(baseUrl, settings, pingCount, loadedProbes, state); },
        [state = m_state] { state->cancelled = true; }, [state = m_state] { return state->cancelled.load(); });
}

} // namespace norvalin
