#include "client/lan_runner.h"

#include "core/errors.h"
#include "core/latency_under_load.h"
#include "measure/speed_run.h"
#include "protocol/measurement.h"
#include "platform/http_client.h"
#include "platform/measuring_thread.h"

#include <QUrl>
#include <algorithm>
#include <qcoro/qcorotimer.h>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;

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

// Idle latency: a warm-up GET of api/empty opens the connection the recorded probes reuse,
// then pingCount more, each a sample of the run and of the sampler.
QCoro::AsyncGenerator<double> probeIdle(std::shared_ptr<HttpClient> client, QUrl url, std::chrono::milliseconds limit,
                                        int pingCount, std::shared_ptr<RunState> state,
                                        std::shared_ptr<LatencySampler> sampler)
{
    for (int i = 0; i <= pingCount && !state->cancelled; ++i) {
        const auto started = Clock::now();
        const HttpResponse reply = co_await client->get(url, limit);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(reply.completedAt - started);
        if (reply.status != 200) {
            throw Error::refusedWithStatus(QStringLiteral("ping returned HTTP %1").arg(reply.status), reply.status);
        }
        if (i == 0) {
            continue;
        }
        state->ping.samples.push_back(double(micros.count()) / 1000.0);
        sampler->record(micros, LoadPhase::idle);
        co_yield double(i) / pingCount;
    }
}

SpeedRunHooks<TestProgress> lanHooks(QString baseUrl, PhaseSettings settings, int pingCount, bool loadedProbes,
                                     std::shared_ptr<RunState> state)
{
    // The idle probes' connection stays open for the probes under load, which the server
    // answers whatever else it is doing.
    const QUrl emptyUrl(baseUrl + QStringLiteral("/api/empty"));
    const auto probeClient = std::make_shared<HttpClient>();
    const auto limit = settings.stallTimeout;
    // Each load phase's replies report the server's load into a list of their own.
    const auto peerLoads = std::make_shared<std::vector<std::shared_ptr<std::vector<double>>>>();

    SpeedRunHooks<TestProgress> hooks;
    hooks.probeClient = probeClient;
    hooks.latencyProbe = [probeClient, emptyUrl, limit] { return probeEmpty(probeClient, emptyUrl, limit); };
    hooks.idle = [probeClient, emptyUrl, limit, pingCount, state](std::shared_ptr<LatencySampler> sampler) {
        return probeIdle(probeClient, emptyUrl, limit, pingCount, state, std::move(sampler));
    };
    hooks.probeUnderLoad = loadedProbes;
    hooks.traffic = [baseUrl, settings, peerLoads](LoadStep) {
        auto loads = std::make_shared<std::vector<double>>();
        peerLoads->push_back(loads);
        return LoadPlan{settings, lanTraffic(baseUrl, loads)};
    };
    hooks.settle = [state, probeClient] { return settleProbes(state, probeClient); };
    hooks.finish = [peerLoads](TestProgress &last, const SpeedRunEnd &end) {
        if (last.phase != TestPhase::done) {
            return;
        }
        last.processorLimits.thisDevice = end.processorLimited;
        last.processorLimits.peer = std::any_of(peerLoads->begin(), peerLoads->end(),
                                                [](const auto &loads) { return processorLimited(*loads, 1); });
        last.latencyUnderLoad = end.sampler.summary();
    };
    return hooks;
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
         state = m_state] {
            return speedRun<TestProgress>(
                [baseUrl, settings, pingCount, loadedProbes, state] {
                    return lanHooks(baseUrl, settings, pingCount, loadedProbes, state);
                },
                state);
        },
        [state = m_state] { state->cancelled = true; }, [state = m_state] { return state->cancelled.load(); });
}

} // namespace norvalin
