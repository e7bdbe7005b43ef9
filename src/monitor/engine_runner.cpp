#include "monitor/engine_runner.h"

#include "client/lan_recording.h"
#include "client/lan_runner.h"
#include "core/errors.h"
#include "core/logging.h"
#include "history/history_store.h"
#include "internet/internet_consent.h"
#include "internet/internet_recording.h"
#include "internet/internet_runner.h"
#include "platform/network_facts.h"

#include <qcoro/qcorotimer.h>

namespace norvalin {

QString monitorNoConsentText() { return kNoConsentText; }

namespace {

struct EngineState {
    const InternetTestConsent *consent = nullptr;
    QPointer<HistoryStore> store;
    MonitorEngineOptions options;
    std::shared_ptr<SpeedTestRunner> lanRunner;
    std::shared_ptr<InternetSpeedTestRunner> internetRunner;
    bool cancelled = false;
};

MonitorSample failedSample(QDateTime at, QString error, std::exception_ptr failure = nullptr)
{
    MonitorSample sample;
    sample.at = std::move(at);
    sample.error = std::move(error);
    sample.failure = std::move(failure);
    return sample;
}

// The last error report of a run: its text (or "Test failed") and the failure behind it.
struct RunFailure {
    QString text;
    std::exception_ptr failure;

    template <typename Report>
    static RunFailure of(const Report &report)
    {
        return {report.error.value_or(kMonitorTestFailedText), report.failure};
    }
};

// The sample of a run that gave no result.
MonitorSample failedRun(QDateTime at, const std::optional<RunFailure> &error)
{
    if (!error) return failedSample(std::move(at), kMonitorTestFailedText);
    return failedSample(std::move(at), error->text, error->failure);
}

QCoro::Task<RecordedNetwork> lookUpNetwork(std::shared_ptr<EngineState> state)
{
    RecordedNetwork network;
    try {
        network.type = co_await state->options.networkType();
    } catch (...) {
        network.type = QStringLiteral("unknown");
    }
    try {
        network.id = co_await state->options.networkIdentity();
    } catch (...) {
        network.id.reset();
    }
    co_return network;
}

// The recording steps return false when the run was stopped during their look-ups: a stopped
// run stores nothing.
QCoro::Task<bool> recordLan(std::shared_ptr<EngineState> state, MonitorTarget target, TestProgress report)
{
    if (!state->store) co_return true;
    LanRunContext context;
    context.peerName = target.label();
    context.network = co_await lookUpNetwork(state);
    context.extras.sameHost =
        co_await runsOnThisDevice(target.host, state->options.lanCandidates, QStringLiteral("MonitorScheduler"));
    if (state->cancelled) co_return false;
    QPointer<HistoryStore> store = state->store;
    if (!store) co_return true;
    try {
        co_await recordLanRun(*store, report, context);
    } catch (...) {
        qCWarning(lcMonitor).noquote() << QStringLiteral("MonitorScheduler: LAN history write failed: %1")
                                              .arg(describeException(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<bool> recordInternet(std::shared_ptr<EngineState> state, InternetTestResult result)
{
    if (!state->store) co_return true;
    InternetRunContext context;
    context.network = co_await lookUpNetwork(state);
    if (state->cancelled) co_return false;
    QPointer<HistoryStore> store = state->store;
    if (!store) co_return true;
    try {
        co_await recordInternetRun(*store, result, context);
    } catch (...) {
        qCWarning(lcMonitor).noquote() << QStringLiteral("MonitorScheduler: internet history write failed: %1")
                                              .arg(describeException(std::current_exception()));
    }
    co_return true;
}

// The last connections and latency probes of a run close a moment after its reports end;
// the run ends once they have (or after a short limit), so the next one starts clean.
template <typename Runner>
QCoro::Task<void> windDown(std::shared_ptr<Runner> runner)
{
    for (int i = 0; i < 100 && runner->hasActiveWork(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

// What a run gave, from its done record: the LAN engine's record itself, the internet
// engine's result; nothing from any other record.
std::optional<TestProgress> resultOf(const TestProgress &report)
{
    return report.phase == TestPhase::done ? std::optional(report) : std::nullopt;
}

std::optional<InternetTestResult> resultOf(const InternetTestProgress &record)
{
    return record.phase == InternetPhase::done ? record.result : std::nullopt;
}

// One run of either engine: its records to the end, then its wind-down, then its row in the
// history (record) and its sample. The runner sits in slot while its records come, so a
// cancel reaches it.
template <typename Runner, typename Result>
QCoro::Task<MonitorSample> runEngine(std::shared_ptr<EngineState> state, std::shared_ptr<Runner> runner,
                                     std::shared_ptr<Runner> EngineState::*slot,
                                     std::function<QCoro::Task<bool>(Result result)> record, QDateTime at)
{
    state.get()->*slot = runner;
    std::optional<Result> result;
    std::optional<RunFailure> error;
    try {
        auto records = runner->run();
        // Advances at the end of the body: GCC 12 takes no co_await in the increment of a for
        // statement inside a template.
        for (auto it = co_await records.begin(); it != records.end();) {
            const auto progress = *it;
            if (auto given = resultOf(progress)) result = std::move(given);
            if (progress.phase == SpeedPhase::error) error = RunFailure::of(progress);
            co_await ++it;
        }
    } catch (...) {
        if (state.get()->*slot == runner) (state.get()->*slot).reset();
        throw;
    }
    if (state.get()->*slot == runner) (state.get()->*slot).reset();
    co_await windDown(runner);
    if (state->cancelled) co_return failedSample(at, kMonitorStoppedText);
    if (!result) co_return failedRun(at, error);
    const bool recorded = co_await record(*result);
    if (!recorded) co_return failedSample(at, kMonitorStoppedText);
    MonitorSample sample;
    sample.at = at;
    sample.downloadMbps = result->downloadMbps;
    sample.uploadMbps = result->uploadMbps;
    sample.pingMs = result->pingMs;
    sample.jitterMs = result->jitterMs;
    co_return sample;
}

QCoro::Task<MonitorSample> runLan(std::shared_ptr<EngineState> state, MonitorTarget target, QDateTime at)
{
    std::shared_ptr<SpeedTestRunner> runner = state->options.lanEngine(target.baseUrl());
    std::function<QCoro::Task<bool>(TestProgress)> record = [state, target](TestProgress done) {
        return recordLan(state, target, std::move(done));
    };
    co_return co_await runEngine(state, runner, &EngineState::lanRunner, record, at);
}

QCoro::Task<MonitorSample> runInternet(std::shared_ptr<EngineState> state, QDateTime at)
{
    if (!state->consent) co_return failedSample(at, monitorNoConsentText());
    InternetRunnerSettings settings;
    if (state->options.internetSettings) {
        settings = *state->options.internetSettings;
    } else {
        settings.service = state->options.internetService.value_or(defaultInternetService());
    }
    auto runner = std::make_shared<InternetSpeedTestRunner>(*state->consent, settings);
    std::function<QCoro::Task<bool>(InternetTestResult)> record = [state](InternetTestResult result) {
        return recordInternet(state, std::move(result));
    };
    co_return co_await runEngine(state, runner, &EngineState::internetRunner, record, at);
}

QCoro::Task<MonitorSample> runOnce(std::shared_ptr<EngineState> state, MonitorTarget target)
{
    const QDateTime at = QDateTime::currentDateTime();
    if (state->cancelled) co_return failedSample(at, kMonitorStoppedText);
    if (target.kind == MonitorTargetKind::internet) co_return co_await runInternet(state, at);
    co_return co_await runLan(state, std::move(target), at);
}

} // namespace

MonitorEngine engineRunner(const InternetTestConsent *consent, QPointer<HistoryStore> store, MonitorEngineOptions options)
{
    auto state = std::make_shared<EngineState>();
    state->consent = consent;
    state->store = std::move(store);
    state->options = std::move(options);
    if (!state->options.lanEngine) {
        state->options.lanEngine = [](QString baseUrl) { return std::make_unique<SpeedTestRunner>(std::move(baseUrl)); };
    }
    if (!state->options.networkType) state->options.networkType = [] { return currentNetworkType(); };
    if (!state->options.networkIdentity) state->options.networkIdentity = [] { return currentNetworkIdentity(); };
    if (!state->options.lanCandidates) state->options.lanCandidates = [] { return detectLanIpv4Candidates(); };

    MonitorEngine engine;
    engine.run = [state](MonitorTarget target) { return runOnce(state, std::move(target)); };
    engine.cancel = [state] {
        state->cancelled = true;
        if (state->internetRunner) state->internetRunner->cancel();
        if (state->lanRunner) state->lanRunner->cancel();
        state->internetRunner.reset();
        state->lanRunner.reset();
    };
    return engine;
}

} // namespace norvalin
