#include "internet/internet_runner.h"

#include "core/errors.h"
#include "core/logging.h"
#include "internet/cloudflare_endpoints.h"
#include "internet/internet_consent.h"
#include "measure/speed_run.h"
#include "platform/http_client.h"
#include "platform/measuring_thread.h"

#include <qcoro/qcorotimer.h>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kIdlePoll = 50ms;

// One latency probe: a one-byte download whose whole reply must arrive within limit.
// Its time runs from just before the request to the last byte of the reply.
QCoro::Task<std::chrono::microseconds> probeOnce(std::shared_ptr<HttpClient> client, QUrl url,
                                                 std::chrono::milliseconds limit)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = CloudflareEndpoints::downloadHeaders();
    request.maxBodyBytes = 64 * 1024;
    const auto started = Clock::now();
    const HttpResponse reply = co_await client->fetch(std::move(request), limit);
    if (reply.status != 200) {
        throw Error::refusedWithStatus(QStringLiteral("latency probe returned HTTP %1").arg(reply.status), reply.status);
    }
    co_return std::chrono::duration_cast<std::chrono::microseconds>(reply.completedAt - started);
}

// The sampler's probe: a failure is no sample.
QCoro::Task<std::optional<std::chrono::microseconds>> probeQuietly(std::shared_ptr<HttpClient> client, QUrl url,
                                                                   std::chrono::milliseconds limit)
{
    std::optional<std::chrono::microseconds> took;
    try {
        took = co_await probeOnce(std::move(client), std::move(url), limit);
    } catch (...) {
        took.reset();
    }
    co_return took;
}

PhaseSettings phaseSettings(const InternetRunnerSettings &settings, std::chrono::milliseconds window)
{
    PhaseSettings phase;
    phase.streams = settings.streams;
    phase.window = window;
    phase.grace = settings.grace;
    phase.stallTimeout = settings.stallTimeout;
    return phase;
}

std::optional<qint64> reportedUploadBytes(const HttpHeaderList &headers)
{
    const QByteArray value = findHeader(headers, "cf-meta-upload-bytes").trimmed();
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (value.isEmpty() || !ok) {
        return std::nullopt;
    }
    return n;
}

std::optional<QString> serverTiming(const HttpHeaderList &headers)
{
    const QByteArray value = findHeader(headers, "server-timing");
    if (value.isNull()) {
        return std::nullopt;
    }
    return QString::fromLatin1(value);
}

// Idle latency: the first probe opens the connection (its time is not a sample), then the
// sampler probes until pingCount samples, the phase's limit or a cancel.
QCoro::AsyncGenerator<double> probeIdle(std::shared_ptr<HttpClient> client, QUrl url, InternetRunnerSettings settings,
                                        std::shared_ptr<RunState> state, std::shared_ptr<LatencySampler> sampler)
{
    co_await probeOnce(client, url, settings.stallTimeout);
    if (state->cancelled) {
        co_return;
    }
    sampler->startPhase(LoadPhase::idle);
    const auto idleDeadline = Clock::now() + settings.pingPhaseLimit;
    qsizetype taken = 0;
    for (;;) {
        const QList<LatencySample> samples = sampler->samples();
        for (; taken < samples.size(); ++taken) {
            state->ping.samples.push_back(double(samples[taken].latency.count()) / 1000.0);
        }
        const auto held = qsizetype(state->ping.samples.size());
        if (state->cancelled || held >= settings.pingCount || Clock::now() >= idleDeadline) {
            sampler->stopPhase();
            break;
        }
        co_yield double(held) / settings.pingCount;
        co_await QCoro::sleepFor(kIdlePoll);
    }
    if (state->cancelled) {
        co_return;
    }
    if (state->ping.samples.empty()) {
        throw Error::generic(QStringLiteral(
            "no latency samples: the network answered the first probe and then stopped responding"));
    }
}

SpeedRunHooks<InternetTestProgress> internetHooks(InternetRunnerSettings settings, std::shared_ptr<RunState> state)
{
    const CloudflareEndpoints endpoints(settings.service.baseUrl);
    const QUrl probeUrl = endpoints.latencyProbe();
    const auto limit = settings.stallTimeout;
    auto probeClient = std::make_shared<HttpClient>(settings.service.clientOptions());
    auto figures = std::make_shared<InternetReplyFigures>();
    const PhaseTraffic traffic = internetTraffic(settings.service, figures);

    SpeedRunHooks<InternetTestProgress> hooks;
    hooks.probeClient = probeClient;
    hooks.latencyProbe = [probeClient, probeUrl, limit] { return probeQuietly(probeClient, probeUrl, limit); };
    hooks.probePause = settings.sampleInterval;
    hooks.idle = [probeClient, probeUrl, settings, state](std::shared_ptr<LatencySampler> sampler) {
        return probeIdle(probeClient, probeUrl, settings, state, std::move(sampler));
    };
    hooks.traffic = [settings, traffic](LoadStep step) {
        return LoadPlan{phaseSettings(settings, step.isDownload ? settings.downloadWindow : settings.uploadWindow),
                        traffic};
    };
    hooks.finish = [figures](InternetTestProgress &last, const SpeedRunEnd &end) {
        if (last.phase == InternetPhase::error) {
            last.series = {}; // an error record carries no series
            qCDebug(lcMeasure).noquote() << QStringLiteral("InternetSpeedTestRunner: %1 failed: %2")
                                               .arg(speedPhaseName(*last.failedPhase), *last.error);
            return;
        }
        InternetTestResult result;
        result.downloadMbps = last.downloadMbps;
        result.uploadMbps = last.uploadMbps;
        result.pingMs = last.pingMs;
        result.jitterMs = last.jitterMs;
        result.latencyUnderLoad = end.sampler.summary();
        result.series = last.series;
        result.cfL4Download = figures->cfL4Download;
        result.cfL4Upload = figures->cfL4Upload;
        result.uploadAccountingRatio = figures->accountingRatio();
        result.processorLimited = end.processorLimited;
        result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - end.started);
        last.result = result;
        qCDebug(lcMeasure).noquote() << "InternetSpeedTestRunner:" << result.toString();
    };
    return hooks;
}

} // namespace

std::optional<double> InternetReplyFigures::accountingRatio() const
{
    if (!accountingSeen || ownUploadBytes < 1 || reportedUploadBytes < 1) {
        return std::nullopt;
    }
    return double(ownUploadBytes) / double(reportedUploadBytes);
}

PhaseTraffic internetTraffic(const InternetService &service, std::shared_ptr<InternetReplyFigures> figures)
{
    PhaseTraffic traffic;
    traffic.logLabel = QStringLiteral("InternetSpeedTestRunner");
    traffic.clientOptions = service.clientOptions();
    const CloudflareEndpoints endpoints(service.baseUrl);
    traffic.download = [endpoints](double mbps) {
        return PhaseRequest{endpoints.down(CloudflareEndpoints::chunkForRate(mbps)),
                            CloudflareEndpoints::downloadHeaders()};
    };
    traffic.upload = [up = endpoints.up()] { return PhaseRequest{up, {}}; };
    traffic.onDownloadReply = [figures](const HttpHeaderList &headers) {
        if (auto info = CloudflareEndpoints::parseCfL4(serverTiming(headers))) {
            figures->cfL4Download = info;
        }
    };
    traffic.onUploadReply = [figures](const UploadReply &reply) {
        if (reply.status != 200) {
            return;
        }
        if (auto info = CloudflareEndpoints::parseCfL4(serverTiming(reply.headers))) {
            figures->cfL4Upload = info;
        }
        const auto reported = reportedUploadBytes(reply.headers);
        if (reported && *reported >= 0) {
            figures->ownUploadBytes += reply.bytesHandedOver;
            figures->reportedUploadBytes += *reported;
            figures->accountingSeen = true;
        }
    };
    traffic.downloadFailsWithoutSuccess = true;
    traffic.failsWithoutData = true;
    traffic.refusalOverStall = true;
    return traffic;
}

InternetSpeedTestRunner::InternetSpeedTestRunner(const InternetTestConsent &consent, InternetRunnerSettings settings)
    : m_settings(std::move(settings)), m_state(std::make_shared<RunState>())
{
    Q_UNUSED(consent); // its existence is the point: no agreement, no runner
}

QCoro::AsyncGenerator<InternetTestProgress> InternetSpeedTestRunner::run()
{
    // On the probe thread, as the LAN engine's run: the caller's loop only hears the records.
    return relayed<InternetTestProgress>(
        MeasuringRole::probe,
        [settings = m_settings, state = m_state] {
            return speedRun<InternetTestProgress>([settings, state] { return internetHooks(settings, state); }, state);
        },
        [state = m_state] { state->cancelled = true; }, [state = m_state] { return state->cancelled.load(); });
}

} // namespace norvalin
